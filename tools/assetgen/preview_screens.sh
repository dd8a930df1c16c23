#!/usr/bin/env bash
# Composes screens from the generated assets at the positions the scenes use, for review with an image
# viewer: the game court (gauge, band, ball, counter, a player frame), the title, the result panel over the
# court, the pause menu and the goal screen.
#   tools/assetgen/preview_screens.sh ASSET_DIR OUT_DIR [PLAYER_FRAME]
set -euo pipefail
assets=${1:?asset directory}
out=${2:?output directory}
frame=${3:-1}
mkdir -p "$out"
H=1136

# place ARRAY IMAGE X Y: appends to the command in ARRAY the arguments that centre IMAGE at game point
# (X, Y), y measured up from the bottom. An array keeps file names with spaces whole.
place() {
  local -n cmd=$1
  local img=$2 x=$3 y=$4 w h
  read -r w h < <(identify -format '%w %h\n' "$img")
  cmd+=("$img" -geometry "+$(( x - w / 2 ))+$(( H - y - h / 2 ))" -composite)
}
# compose OUT BASE [IMAGE X Y]...: BASE with every IMAGE placed, written to OUT.
compose() {
  local out=$1 base=$2
  shift 2
  local args=(convert "$base")
  while [ $# -gt 0 ]; do
    place args "$1" "$2" "$3"
    shift 3
  done
  "${args[@]}" "$out"
}

# The band is drawn at level 1: 0.3 of the 750 track, centred on the gauge.
band=$(mktemp --suffix=.png)
trap 'rm -f "$band"' EXIT
convert "$assets/ui_game_gauge_enable.png" -resize '72x225!' "$band"
# The count 0 and the streak number are cut from their strips: cell 0 and cells 1,0 for 10.
cell() { convert "$1" -crop "${2}x${3}+$(( $2 * $4 ))+0" +repage "$5"; }
cell "$assets/number_game_score.png" 70 112 0 "$out/.digit0.png"
cell "$assets/number_result_time.png" 64 76 1 "$out/.run1.png"
cell "$assets/number_result_time.png" 64 76 2 "$out/.run2.png"
cell "$assets/number_result_score.png" 34 42 3 "$out/.best3.png"
cell "$assets/number_result_score.png" 34 42 7 "$out/.best7.png"

compose "$out/game.png" "$assets/back_game.jpg" \
  "$assets/ui_game_gauge_back.png" 70 518 \
  "$band" 70 518 \
  "$assets/ui_game_gauge_enable_partition.png" 70 630 \
  "$assets/ui_game_gauge_enable_partition.png" 70 406 \
  "$assets/ui_game_gauge_ball.png" 70 518 \
  "$out/.digit0.png" 315 1056 \
  "$assets/ui_game_time.png" 280 1056 \
  "$assets/button_game_pause.png" 560 1056 \
  "$assets/content_game_player_${frame}.png" 395 518

compose "$out/countdown.png" "$out/game.png" \
  "$assets/ui_game_countdown_3.png" 320 868 \
  "$assets/ui_game_message_tutorial_back.png" 320 568 \
  "$assets/ui_game_message_tutorial.png" 370 518

compose "$out/result.png" "$assets/back_game.jpg" "$assets/content_game_player_17.png" 395 518 \
  "$assets/ui_game_goal.png" 320 568 \
  "$assets/back_result.png" 320 568 \
  "$out/.run1.png" 397 926 "$out/.run2.png" 461 926 \
  "$out/.best3.png" 464 831 "$out/.best7.png" 498 831 \
  "$out/.best3.png" 498 768 \
  "$assets/label_result_best_time.png" 540 1036 \
  "$assets/button_result_retry.png" 320 448 \
  "$assets/button_result_totitle.png" 150 268 \
  "$assets/button_title_goal.png" 490 268 \
  "$assets/label_title_goal.png" 590 298

compose "$out/pause.png" "$out/game.png" "$assets/back_game_menu.png" 320 568 \
  "$assets/button_game_menu_retry.png" 320 698 \
  "$assets/button_game_menu_totitle.png" 320 553 \
  "$assets/button_game_menu_continue.png" 320 318

compose "$out/title.png" "$assets/back_title.jpg" \
  "$out/.best3.png" 449 622 "$out/.best7.png" 483 622 \
  "$assets/button_title_start.png" 320 448 \
  "$assets/button_title_goal.png" 320 268 \
  "$assets/label_title_goal.png" 440 308 \
  "$assets/button_korvell.png" 320 108 \
  "$assets/button_title_sound_on.png" 560 1056

# Goal page 2 with two conditions lit and stamped, bronze earned.
goal=("$assets/effect_goal_medal.png" 180 926
  "$assets/label_goal_medal_bronze.png" 180 926)
for r in 0 1 2 3 4; do
  y=$(( 568 + 215 - 70 * r ))
  src=label_goal_condition2_off.png
  [ "$r" -lt 2 ] && src=label_goal_condition2_on.png
  strip="$out/.strip$r.png"
  convert "$assets/$src" -crop "500x70+0+$(( 70 * r ))" +repage "$strip"
  goal+=("$strip" 320 "$y")
  if [ "$r" -lt 2 ]; then goal+=("$assets/label_goal_condition_clear.png" 510 "$y"); fi
done
goal+=("$assets/label_goal_page_2.png" 320 300
  "$assets/button_goal_page_prev.png" 120 300
  "$assets/button_goal_page_next.png" 520 300
  "$assets/button_goal_close.png" 320 200)
compose "$out/goal.png" "$assets/back_goal.jpg" "${goal[@]}"
compose "$out/medal.png" "$out/goal.png" "$assets/message_goal_medal_bronze.png" 320 568
compose "$out/review.png" "$out/result.png" "$assets/back_result_review.png" 320 568 \
  "$assets/button_result_review_yes.png" 320 453 \
  "$assets/button_result_review_close.png" 320 193
rm -f "$out"/.digit0.png "$out"/.run?.png "$out"/.best?.png "$out"/.strip?.png
