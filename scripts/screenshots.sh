#!/usr/bin/env bash
# Makes the README's screenshots with the program's own screenshot command, headless, then shrinks them.
#   scripts/screenshots.sh [OUTPUT-DIR]     (default docs/; HOOPSTREAK=path picks the program)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs}
prog=${HOOPSTREAK:-$root/build/src/hoopstreak}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# shellcheck source=scripts/driver-session.sh
. "$root/scripts/driver-session.sh"
start() { start_driver "$1"; }
# Steps until the marker overlaps the band (at level 1 the band is 225 high, the marker 124), then shoots.
shoot_hit() {
  for _ in $(seq 300); do
    local ball band
    ball=$(say node 444/446 | field y)
    band=$(say node 444/445 | field y)
    if awk -v a="$ball" -v b="$band" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 150) }'; then
      tap 320 300
      return
    fi
    say step >/dev/null
  done
}

start "$tmp/a"
say step 23; say screenshot "$tmp/logo.png"
say step 100; say screenshot "$tmp/title.png"
tap 320 448
say step 40; say screenshot "$tmp/countdown.png"
say step 200; say screenshot "$tmp/play.png"
shoot_hit; say step 50; say screenshot "$tmp/nice-shot.png"
say step 60
tap 570 1056; say step 30; say screenshot "$tmp/pause.png"
tap 320 318; say step 30  # continue
# A miss: shoot when the marker is far from the band.
for _ in $(seq 300); do
  ball=$(say node 444/446 | field y)
  band=$(say node 444/445 | field y)
  if awk -v a="$ball" -v b="$band" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d > 250) }'; then
    tap 320 300
    break
  fi
  say step >/dev/null
done
for _ in $(seq 200); do [ "$(state)" = 24 ] && break; say step >/dev/null; done
say step 40; say screenshot "$tmp/finish.png"
say step 150; say screenshot "$tmp/result.png"
finish

# The goal screen with progress: stored records that meet several goals, opened from the title.
start "$tmp/b"
say step 2
for kv in DKTypeIntegerPlayerDataPlayNum:int:12 DKTypeIntegerPlayerDataShotSuccessStreak:int:45 \
          DKTypeIntegerPlayerDataShotSuccessNum:int:620 DKTypeBoolMultiPlayerDataGoalShotSuccessStreak_0:bool:true \
          DKTypeBoolMultiPlayerDataGoalShotSuccessStreak_1:bool:true DKTypeBoolMultiPlayerDataGoalShotSuccessStreak_2:bool:true \
          DKTypeBoolMultiPlayerDataGoalShotSuccessNum_0:bool:true DKTypeBoolMultiPlayerDataGoalPlayNum_0:bool:true \
          DKTypeBoolMultiPlayerDataGoalPlayNumUpdate_0:bool:true DKTypeBoolMultiPlayerDataGoalShotSuccessNumUpdate_0:bool:true \
          DKTypeBoolBridgeGoalSuccess:bool:true; do
  IFS=: read -r k t v <<<"$kv"
  say save-set "$k" "$t" "$v"
done
say step 140; say screenshot "$tmp/title-new-goal.png"
tap 320 268
say step 90; say screenshot "$tmp/goal-stamp.png"
say step 200; say screenshot "$tmp/goal-medal.png"
tap 320 568
say step 120; say screenshot "$tmp/goal.png"
finish

for f in "$tmp"/*.png; do
  # A frame is opaque on screen; its few not quite opaque pixels would quantize to transparent blocks.
  convert "$f" -alpha off -resize 50% -strip -colors 192 -define png:compression-level=9 "$out/$(basename "$f")"
done
ls "$out"
