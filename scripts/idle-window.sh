#!/usr/bin/env bash
# What the game's window costs while its title is left alone: under a virtual display, the game on a fresh
# data folder waits on the title, then its CPU seconds (utime + stime of the process, every thread) over
# SECONDS with no input; then a plain SDL window of the same size that only clears at 60 Hz
# (bench/window/plain_window.cpp), the same way; and the X server's seconds during each. A benchmark: it
# prints figures and never fails on a time. Sound goes to SDL's dummy driver unless SDL_AUDIODRIVER says
# otherwise (the mixer still runs).
#   scripts/idle-window.sh [SECONDS] [RUNS] [PROGRAM] [PLAIN-WINDOW]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
runs=${2:-3}
prog=${3:-$root/build/src/hoopstreak}
plain=${4:-$root/build/bench/plain_window}

for f in "$prog" "$plain"; do
  [ -x "$f" ] || { echo "idle-window: no $f (cmake --build build --target hoopstreak plain_window)" >&2; exit 2; }
done
if [ -z "${IDLE_WINDOW_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env IDLE_WINDOW_DISPLAY=1 "$0" "$seconds" "$runs" "$prog" "$plain"
fi

tick=$(getconf CLK_TCK)
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# utime + stime of a process in clock ticks (fields 14 and 15; the name in parentheses may hold spaces).
ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# The X server xvfb-run started beside this script.
xserver=
for p in /proc/[0-9]*; do
  if [ "$(cat "$p/comm" 2>/dev/null)" = Xvfb ] && [ "$(sed 's/^.*) //' "$p/stat" | awk '{ print $2 }')" = "$PPID" ]; then
    xserver=${p#/proc/}
  fi
done
[ -n "$xserver" ] || { echo "idle-window: cannot find the X server" >&2; exit 1; }

# Waits (up to 30 s) for TEXT in LOG.
wait_log() {  # log text
  for _ in $(seq 300); do
    grep -qF -- "$2" "$1" && return 0
    sleep 0.1
  done
  echo "idle-window: no \"$2\" in $1" >&2
  return 1
}

# Each thread of $pid: "tid name ticks" lines.
threads() {
  local t
  for t in /proc/"$pid"/task/[0-9]*; do
    printf '%s %s %s\n' "${t##*/}" "$(tr ' ' _ <"$t/comm")" "$(sed 's/^.*) //' "$t/stat" | awk '{ print $12 + $13 }')"
  done 2>/dev/null
}

# The CPU of $pid and of the X server over the stretch: "program-seconds x-seconds". Where the program's
# went, by thread name, goes to $work/threads.
measure() {
  sleep 2  # what starting left behind settles
  local p0 x0 p1 x1
  p0=$(ticks "$pid")
  x0=$(ticks "$xserver")
  threads >"$work/threads-before"
  sleep "$seconds"
  p1=$(ticks "$pid")
  x1=$(ticks "$xserver")
  threads >"$work/threads-after"
  awk -v t="$tick" 'NR == FNR { before[$1] = $3; next }
    { spent[$2] += $3 - before[$1] }
    END { for (n in spent) if (spent[n] > 0) printf "%s %.2f\n", n, spent[n] / t }' \
    "$work/threads-before" "$work/threads-after" | sort -k2 -rn | head -n 6 | tr '\n' ' ' >"$work/threads"
  awk -v a="$p0" -v b="$p1" -v c="$x0" -v d="$x1" -v t="$tick" 'BEGIN { printf "%.2f %.2f", (b - a) / t, (d - c) / t }'
}

stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

results=()
for run in $(seq "$runs"); do
  log=$work/game-$run.log
  mkdir -p "$work/data-$run"
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$prog" --data-dir "$work/data-$run" --seed 7 2>"$log" &
  pid=$!
  wid=$(timeout 30 xdotool search --sync --name "Hoop Streak" | head -n 1)
  wait_log "$log" 'sendView("TitleScene'
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  read -r game gamex <<<"$(measure)"
  gamethreads=$(cat "$work/threads")
  stop
  [ "$run" = 1 ] && echo "game: $(grep -m1 'points,' "$log" || true)"

  "$plain" "$WIDTH" "$HEIGHT" $((seconds + 10)) 2>"$work/plain-$run.log" &
  pid=$!
  timeout 30 xdotool search --sync --name "plain window" >/dev/null
  read -r floor floorx <<<"$(measure)"
  stop
  [ "$run" = 1 ] && head -n1 "$work/plain-$run.log"
  echo "run $run: game ${game} s (X server ${gamex} s), plain window ${floor} s (X server ${floorx} s), ${WIDTH}x${HEIGHT}"
  echo "  busiest threads (name, seconds): game: $gamethreads; plain window: $(cat "$work/threads")"
  results+=("$game $gamex $floor $floorx")
done

# Medians of the runs.
printf '%s\n' "${results[@]}" | awk -v n="$runs" -v s="$seconds" '
  { for (i = 1; i <= 4; ++i) v[i, NR] = $i }
  function med(col,   a, k, j, t) {
    for (k = 1; k <= n; ++k) a[k] = v[col, k]
    for (k = 1; k <= n; ++k) for (j = k + 1; j <= n; ++j) if (a[j] < a[k]) { t = a[k]; a[k] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    g = med(1); gx = med(2); f = med(3); fx = med(4)
    printf "\nCPU seconds over %d s on the title with no input, medians of %d runs\n\n", s, n
    print "| window | process | X server | process / plain |"
    print "|---|---|---|---|"
    printf "| the game (title) | %.2f s | %.2f s | %.2f |\n", g, gx, (f > 0 ? g / f : 0)
    printf "| plain SDL window, clear at 60 Hz | %.2f s | %.2f s | 1.00 |\n", f, fx
  }'
