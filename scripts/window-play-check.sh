#!/usr/bin/env bash
# Plays the game in a real window under a virtual display: the logo, the title, a click on start, a few
# clicks of play. Screenshots of the whole screen go to the output directory.
#   scripts/window-play-check.sh [OUTPUT-DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/window-play-check}
if [ -z "${PLAY_CHECK_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env PLAY_CHECK_DISPLAY=1 "$0" "$out"
fi
mkdir -p "$out"
data=$(mktemp -d)
SDL_AUDIODRIVER=dummy "$root/build/src/hoopstreak" --data-dir "$data" --seed 7 2>"$out/game.log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT
wid=$(timeout 30 xdotool search --sync --name "Hoop Streak" | head -n 1)
shot() { import -window root "$out/$1.png"; }
sleep 0.7; shot 1-logo
sleep 2.0; shot 2-title
# The window's design-area mapping: centre of the start button at design (320, 448).
eval "$(xdotool getwindowgeometry --shell "$wid")"
scale=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { s = w / 640; if (h / 1136 < s) s = h / 1136; print s }')
click() {  # design x, y
  local px py
  px=$(awk -v s="$scale" -v w="$WIDTH" -v x="$1" 'BEGIN { printf "%d", (w - 640 * s) / 2 + x * s }')
  py=$(awk -v s="$scale" -v h="$HEIGHT" -v y="$2" 'BEGIN { printf "%d", (h - 1136 * s) / 2 + (1136 - y) * s }')
  xdotool mousemove --window "$wid" "$px" "$py" click 1
}
click 320 448
sleep 1.5; shot 3-countdown
sleep 2.5; shot 4-play
for _ in 1 2 3 4 5 6; do click 320 300; sleep 1.3; done
shot 5-after-shots
sleep 3; shot 6-end
grep -E "Sound Play|変更解除|書き込みInteger" "$out/game.log" | tail -n 20 || true
echo "screenshots in $out"
