#!/usr/bin/env bash
# Measures what a player sees at real phone sizes, headless (`--size`), from the program's own screenshots:
#   digit  every second frame of the count-down, whether the digit shows in its area (against the same
#          area once the count-down is over)
#   seams  rows of the dimmed pause and result screens that are not dimmed (each row's brightness against
#          the same screen undimmed)
#   scripts/measure-screens.sh [digit|seams|all] [WxH ...]   (default: all, at six phone sizes)
# HOOPSTREAK=path picks the program; KEEP=DIR keeps the screenshots there. Needs ImageMagick (setup).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prog=${HOOPSTREAK:-$root/build/src/hoopstreak}
what=${1:-all}
[ $# -gt 0 ] && shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(640x1136 750x1334 1080x1920 1170x2532 1284x2778 1440x3200)
case "$what" in digit|seams|all) ;; *) echo "usage: $0 [digit|seams|all] [WxH ...]" >&2; exit 2 ;; esac
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# shellcheck source=scripts/driver-session.sh
. "$root/scripts/driver-session.sh"
start() { start_driver "$tmp/data-$1-$2" --size "$1"; }
until_state() { for _ in $(seq 600); do [ "$(state)" = "$1" ] && return 0; say step >/dev/null; done; return 1; }

# A design-unit rectangle (left, top from the top edge, width, height) as an ImageMagick crop at WxH,
# letterboxed as the game is.
crop() {
  awk -v s="$1" -v x="$2" -v y="$3" -v w="$4" -v h="$5" 'BEGIN {
    split(s, d, "x"); k = d[1] / 640; if (d[2] / 1136 < k) k = d[2] / 1136
    ox = (d[1] - 640 * k) / 2; oy = (d[2] - 1136 * k) / 2
    printf "%dx%d+%d+%d", w * k, h * k, ox + x * k, oy + y * k }'
}
# RMSE (0..1) of two pictures' crops.
differ() {
  convert "$1" -crop "$3" +repage "$tmp/a.png"
  convert "$2" -crop "$3" +repage "$tmp/b.png"
  { compare -metric RMSE "$tmp/a.png" "$tmp/b.png" null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p'
}
keep() { if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP"; cp "$1" "$KEEP/$2"; fi; }

measure_digit() {
  local size=$1
  start "$size" digit
  say step 130 >/dev/null
  tap 320 448
  until_state 22
  local n=0 shots=()
  while [ "$(state)" = 22 ]; do
    say screenshot "$tmp/d$n.png"
    shots+=("$tmp/d$n.png")
    n=$((n + 1))
    say step 2 >/dev/null
  done
  say step 30 >/dev/null  # the tutorial has faded too
  say screenshot "$tmp/ref.png"
  finish
  # The digit's area at its smallest (220 x 260 around (320, 868)): every number covers it.
  local area missing=0 list=""
  area=$(crop "$size" 240 158 160 220)
  for ((i = 0; i < n; i++)); do
    local d
    d=$(differ "${shots[$i]}" "$tmp/ref.png" "$area")
    if awk -v d="$d" 'BEGIN { exit !(d < 0.02) }'; then
      missing=$((missing + 1))
      list+=" $i"
      keep "${shots[$i]}" "digit-$size-$i.png"
    fi
  done
  keep "${shots[$((n / 2))]}" "digit-$size-middle.png"
  echo "digit $size: missing in $missing of $n samples${list:+ (samples$list)}"
}

# Each row's mean brightness, one a line.
rows() {
  convert "$1" -alpha off -colorspace gray -resize "1x$2!" -depth 16 txt:- | sed -n 's/^0,[0-9]*: *(\([0-9]*\).*/\1/p'
}
# Rows inside the picture that the dim misses: the difference between the screen undimmed and dimmed,
# averaged along each row, falls to a quarter of its neighbours' (a dim layer changes whole bands of rows).
# Only where the dim visibly changes the neighbours (4 levels of 255): over near-black art a dimmed row may
# differ by a level or two, and a row one level darker in the picture itself would look like a seam.
undimmed() {
  local size=$1 lit=$2 dim=$3 h=${1#*x}
  convert "$lit" "$dim" -alpha off -compose difference -composite "$tmp/diff.png"
  rows "$tmp/diff.png" "$h" | awk -v size="$size" '
    BEGIN { split(size, d, "x"); k = d[1] / 640; if (d[2] / 1136 < k) k = d[2] / 1136
            top = (d[2] - 1136 * k) / 2; bottom = top + 1136 * k }
    { y = NR - 1; r[y] = y >= top && y < bottom ? $1 : -1 }
    END { for (y = 1; y < NR - 1; y++) {
            if (r[y] < 0 || r[y - 1] < 0 || r[y + 1] < 0) continue
            n = r[y - 1] < r[y + 1] ? r[y - 1] : r[y + 1]
            if (n > 1028 && r[y] < n / 4) out = out " " y }
          print (out == "" ? " none" : out) }'
}

measure_seams() {
  local size=$1
  start "$size" seams
  say step 130 >/dev/null
  tap 320 448
  until_state 23
  say step 20 >/dev/null
  say screenshot "$tmp/play.png"
  tap 570 1056
  say step 30 >/dev/null
  say screenshot "$tmp/pause.png"
  tap 320 318
  say step 30 >/dev/null
  # A miss ends the run: shoot when the marker is far from the band.
  for _ in $(seq 300); do
    local ball band
    ball=$(say node 444/446 | field y)
    band=$(say node 444/445 | field y)
    if awk -v a="$ball" -v b="$band" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d > 250) }'; then
      tap 320 300
      break
    fi
    say step >/dev/null
  done
  until_state 24
  say screenshot "$tmp/clear.png"
  until_state 25
  say step 150 >/dev/null
  say screenshot "$tmp/result.png"
  finish
  keep "$tmp/pause.png" "pause-$size.png"
  keep "$tmp/result.png" "result-$size.png"
  echo "seams $size: pause undimmed rows$(undimmed "$size" "$tmp/play.png" "$tmp/pause.png")"
  echo "seams $size: result undimmed rows$(undimmed "$size" "$tmp/clear.png" "$tmp/result.png")"
}

for size in "${sizes[@]}"; do
  [ "$what" = seams ] || measure_digit "$size"
  [ "$what" = digit ] || measure_seams "$size"
done
