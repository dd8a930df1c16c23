#!/usr/bin/env bash
# Opens the real window under a virtual display, resizes it, clicks inside the design area and in the
# borders, and checks where the touches landed (design units, origin bottom left) and what the screen
# shows. Screenshots and the program's log go to the output directory.
#   scripts/window-check.sh [PROGRAM] [OUTPUT-DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-$root/build/tests/window/window_check}
out=${2:-$root/build/window-check}

if [ -z "${WINDOW_CHECK_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env WINDOW_CHECK_DISPLAY=1 "$0" "$prog" "$out"
fi

mkdir -p "$out"
log=$out/window-check.log
passed=0
failed=0
ok() { passed=$((passed + 1)); echo "ok: $*"; }
bad() { failed=$((failed + 1)); echo "FAILED: $*"; }

# Waits (up to 20 s) until the log has at least COUNT lines matching PATTERN; the program may be slow to
# answer under load or sanitizers.
wait_log() {  # pattern count
  for _ in $(seq 200); do
    [ "$(grep -c -- "$1" "$log" || true)" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $2 x \"$1\" in the log" >&2
}

geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; }

# The design-area mapping of a W x H window (show-all): prints "scale offsetX offsetY".
mapping() { awk -v w="$1" -v h="$2" 'BEGIN { s = w / 640; if (h / 1136 < s) s = h / 1136;
  printf "%.6f %.3f %.3f", s, (w - 640 * s) / 2, (h - 1136 * s) / 2 }'; }

# Where window point (x, y) should land in design units.
expected() { read -r s ox oy <<<"$(mapping "$WIDTH" "$HEIGHT")"
  awk -v x="$1" -v y="$2" -v s="$s" -v ox="$ox" -v oy="$oy" \
    'BEGIN { printf "%.1f %.1f", (x - ox) / s, 1136 - (y - oy) / s }'; }

# The n-th logged touch of a phase: "x y".
touch_at() { grep "check: touch $1 id $2 at" "$log" | sed -n "${3}p" | awk '{ print $(NF-1), $NF }'; }

# near "X1 Y1" "X2 Y2": the two points within 2.5 units on each axis.
near() { awk -v p="$1" -v q="$2" 'BEGIN { split(p, a, " "); split(q, b, " "); dx = a[1] - b[1]; dy = a[2] - b[2];
  exit !(dx < 2.5 && dx > -2.5 && dy < 2.5 && dy > -2.5) }'; }

pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:; }

check_touch() {  # phase nth window-x window-y what
  local want got
  want=$(expected "$3" "$4")
  got=$(touch_at "$1" 0 "$2")
  if [ -n "$got" ] && near "$got" "$want"; then ok "$5: window ($3, $4) -> design ($got), expected ($want)"
  else bad "$5: window ($3, $4) -> design (${got:-nothing}), expected ($want)"; fi
}

check_pixel() {  # image window-x window-y r,g,b what
  local got
  got=$(pixel "$1" $((X + $2)) $((Y + $3)))
  if [ "$got" = "$4" ]; then ok "$5: pixel ($2, $3) is $got"; else bad "$5: pixel ($2, $3) is $got, expected $4"; fi
}

"$prog" --seconds 30 2>"$log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
wid=$(timeout 30 xdotool search --sync --name "Hoop Streak window check" | head -n 1)
wait_log "check: frame" 1
geometry
import -window root "$out/window-initial.png"
echo "window: ${WIDTH}x${HEIGHT} at ${X},${Y}; $(grep -m1 'window:' "$log")"

# Landscape: borders left and right.
xdotool windowsize "$wid" 800 600
wait_log "check: frame 800x600" 1
sleep 0.3  # a drawn frame at the new size
geometry
if [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ]; then ok "resized to 800x600"; else bad "resize gave ${WIDTH}x${HEIGHT}"; fi
xdotool mousemove --window "$wid" 400 300 click 1
wait_log "check: touch ended" 1
xdotool mousemove --window "$wid" 60 300 click 1
wait_log "check: touch ended" 2
xdotool mousemove --window "$wid" 450 200 mousedown 1 mousemove --window "$wid" 480 260 mouseup 1
wait_log "check: touch ended" 3
import -window root "$out/window-wide.png"
check_touch began 1 400 300 "centre click"
check_touch began 2 60 300 "left border click (x < 0)"
check_touch began 3 450 200 "drag start"
check_touch ended 3 480 260 "drag end"
if grep -q "check: touch moved id 0" "$log"; then ok "drag moved"; else bad "no move while dragging"; fi
check_pixel "$out/window-wide.png" 20 300 "0,0,0" "left border black"
check_pixel "$out/window-wide.png" 780 300 "0,0,0" "right border black"
check_pixel "$out/window-wide.png" 228 300 "0,0,0" "left edge of the design area: border"
check_pixel "$out/window-wide.png" 234 300 "40,60,110" "left edge of the design area: inside"
check_pixel "$out/window-wide.png" 300 450 "40,60,110" "design area"
check_pixel "$out/window-wide.png" 400 300 "240,120,30" "centre mark"

# Portrait, taller than the design: borders above and below (moved to the corner to fit the screen).
xdotool windowmove "$wid" 0 0 windowsize "$wid" 400 1000
wait_log "check: frame 400x1000" 1
sleep 0.3
geometry
if [ "$WIDTH" = 400 ] && [ "$HEIGHT" = 1000 ]; then ok "resized to 400x1000"; else bad "resize gave ${WIDTH}x${HEIGHT}"; fi
xdotool mousemove --window "$wid" 200 500 click 1
wait_log "check: touch ended" 4
xdotool mousemove --window "$wid" 200 20 click 1
wait_log "check: touch ended" 5
import -window root "$out/window-tall.png"
check_touch began 4 200 500 "centre click after resize"
check_touch began 5 200 20 "top border click (y > 1136)"
check_pixel "$out/window-tall.png" 200 10 "0,0,0" "top border black"
check_pixel "$out/window-tall.png" 200 990 "0,0,0" "bottom border black"
check_pixel "$out/window-tall.png" 200 142 "0,0,0" "top edge of the design area: border"
check_pixel "$out/window-tall.png" 200 148 "40,60,110" "top edge of the design area: inside"
check_pixel "$out/window-tall.png" 100 600 "40,60,110" "design area"

# F11 and F11 again: the whole design area stays visible, letterboxed, at each size. Without a window
# manager (as here) the window itself is sized to the screen and back.
# Presses F11 and waits for the frame of the size it should give: W H, how many such frames the log then
# has, what it means, and the screenshot to take.
press_f11() {  # w h count what image
  xdotool windowfocus --sync "$wid" key F11
  wait_log "check: frame $1x$2" "$3"
  sleep 0.3
  geometry
  if [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]; then ok "$4"; else bad "$4: the window is ${WIDTH}x${HEIGHT}"; fi
  import -window root "$5"
}
press_f11 1280 1024 1 "F11: the window covers the screen" "$out/window-fullscreen.png"
check_pixel "$out/window-fullscreen.png" 20 500 "0,0,0" "fullscreen: left border black"
check_pixel "$out/window-fullscreen.png" 1260 500 "0,0,0" "fullscreen: right border black"
check_pixel "$out/window-fullscreen.png" 370 15 "250,250,250" "fullscreen: top-left corner mark shows"
check_pixel "$out/window-fullscreen.png" 910 1010 "250,250,250" "fullscreen: bottom-right corner mark shows"
check_pixel "$out/window-fullscreen.png" 640 700 "40,60,110" "fullscreen: design area"
xdotool mousemove --window "$wid" 640 512 click 1
wait_log "check: touch ended" 6
check_touch began 6 640 512 "fullscreen: centre click"
press_f11 400 1000 2 "F11 again: back to 400x1000" "$out/window-after-fullscreen.png"
check_pixel "$out/window-after-fullscreen.png" 200 10 "0,0,0" "after fullscreen: top border black"
check_pixel "$out/window-after-fullscreen.png" 200 990 "0,0,0" "after fullscreen: bottom border black"
check_pixel "$out/window-after-fullscreen.png" 10 160 "250,250,250" "after fullscreen: top-left corner mark shows"
check_pixel "$out/window-after-fullscreen.png" 100 600 "40,60,110" "after fullscreen: design area"
xdotool mousemove --window "$wid" 200 500 click 1
wait_log "check: touch ended" 7
check_touch began 7 200 500 "after fullscreen: centre click"

# Escape reaches the application, which ends the program; the loop returns 0.
xdotool windowfocus --sync "$wid" key Escape
code=0
timeout 30 tail --pid="$pid" -f /dev/null || true
wait "$pid" || code=$?
trap - EXIT
if grep -q "check: key Escape" "$log"; then ok "Escape reached the application"; else bad "Escape did not arrive"; fi
if [ "$code" = 0 ]; then ok "program ended with 0"; else bad "program ended with $code"; fi

echo "window check: $passed passed, $failed failed (log and screenshots in $out)"
[ "$failed" = 0 ]
