#!/usr/bin/env bash
# The real game in a window under a virtual display, treated the way a desktop may treat it: its
# monotonic clock stepped back an hour and then forward two (libfaketime), with a click after each that
# must be answered; then SIGHUP, SIGTERM and SIGINT, each of which must end it with status 0 and its store
# closed. The program's logs go to the output directory.
#   scripts/window-process-check.sh [PROGRAM] [LIBFAKETIME] [OUTPUT-DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-$root/build/src/hoopstreak}
faketime=${2:-/usr/lib/$(gcc -print-multiarch)/faketime/libfaketimeMT.so.1}
out=${3:-$root/build/window-process-check}

if [ -z "${PROCESS_CHECK_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env PROCESS_CHECK_DISPLAY=1 "$0" "$prog" "$faketime" "$out"
fi

mkdir -p "$out"
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
passed=0
failed=0
ok() { passed=$((passed + 1)); echo "ok: $*"; }
bad() { failed=$((failed + 1)); echo "FAILED: $*"; }

# Waits (up to 20 s) until the log has at least COUNT lines with TEXT; false when it never does.
wait_log() {  # log text count
  for _ in $(seq 200); do
    [ "$(grep -cF -- "$2" "$1" || true)" -ge "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

# Starts the game on a fresh data folder, its clocks under libfaketime's control file $work/faketime.rc.
start() {  # name
  log=$out/$1.log
  data=$work/$1-data
  mkdir -p "$data"
  echo "+0" >"$work/faketime.rc"
  LD_PRELOAD=$faketime FAKETIME_TIMESTAMP_FILE=$work/faketime.rc FAKETIME_NO_CACHE=1 SDL_AUDIODRIVER=dummy \
    "$prog" --data-dir "$data" --seed 7 2>"$log" &
  pid=$!
  wid=$(timeout 30 xdotool search --sync --name "Hoop Streak" | head -n 1)
  wait_log "$log" 'sendView("TitleScene' 1 || bad "$1: the title never showed"
  sleep 1
}

click() {  # design x, y
  local s px py
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  s=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { s = w / 640; if (h / 1136 < s) s = h / 1136; print s }')
  px=$(awk -v s="$s" -v w="$WIDTH" -v x="$1" 'BEGIN { printf "%d", (w - 640 * s) / 2 + x * s }')
  py=$(awk -v s="$s" -v h="$HEIGHT" -v y="$2" 'BEGIN { printf "%d", (h - 1136 * s) / 2 + (1136 - y) * s }')
  xdotool mousemove --window "$wid" "$px" "$py" click 1
}

# Sends a signal and expects status 0 within 15 s, the log saying why, and the store closed (SQLite removes
# its write-ahead log only then).
signal_ends_it() {  # name signal
  kill -"$2" "$pid"
  local status=running
  for _ in $(seq 150); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      break
    fi
    sleep 0.1
  done
  if [ "$status" = running ]; then kill -KILL "$pid"; wait "$pid" || true; fi
  pid=
  if [ "$status" = 0 ]; then ok "$1: SIG$2 ended it with status 0"; else bad "$1: SIG$2 gave status $status"; fi
  if grep -qF "signals: SIG$2; quitting" "$log"; then ok "$1: the log says SIG$2"; else bad "$1: no log line for SIG$2"; fi
  if [ -f "$data/settings.sqlite" ] && [ ! -e "$data/settings.sqlite-wal" ]; then ok "$1: the store was closed"
  else bad "$1: the store was not closed cleanly"; fi
  local saved
  saved=$(printf 'save MyVersionInfo\nquit\n' | "$prog" --headless --drive --data-dir "$data" 2>/dev/null | sed -n 1p) || true
  if [ "$saved" = "save MyVersionInfo=100" ]; then ok "$1: the saved values read back"; else bad "$1: read back \"$saved\""; fi
}

start clock
echo "-3600" >"$work/faketime.rc"
sleep 0.5
click 320 448
if wait_log "$log" "Sound Play : sound_button_start.ogg" 1; then ok "clock stepped back an hour: the start button answered"
else bad "clock stepped back an hour: the start button did not answer"; fi
wait_log "$log" "Sound Play : sound_countdown.ogg" 1 || true
sleep 4  # the count-down
echo "+7200" >"$work/faketime.rc"
sleep 0.5
click 320 300
if wait_log "$log" "Sound Play : sound_throw.ogg" 1; then ok "clock leapt forward two hours: a shot answered"
else bad "clock leapt forward two hours: the shot did not answer"; fi
signal_ends_it clock HUP

for sig in TERM INT; do
  start "sig$sig"
  signal_ends_it "sig$sig" "$sig"
done

echo "window process check: $passed passed, $failed failed (logs in $out)"
[ "$failed" -eq 0 ]
