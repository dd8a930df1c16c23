#!/usr/bin/env bash
# The long monkey run: many seeds of the random player, one process a seed, several at a time.
#   scripts/monkey.sh [normal|sanitize] [SEEDS] [FRAMES] [JOBS]
# Defaults: the normal build, seeds 1 to 100 of 100,000 frames each (10 million frames), 8 at a time.
# HOOPSTREAK_MONKEY_SEED_FIRST moves the first seed. A failed seed's report (seed, frame, what broke, the
# last inputs and the command that replays it) is printed at the end; its log stays in the log directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-normal}
seeds=${2:-100}
frames=${3:-100000}
jobs=${4:-8}
first=${HOOPSTREAK_MONKEY_SEED_FIRST:-1}

# shellcheck source=scripts/builds.sh
. "$root/scripts/builds.sh"
case "$mode" in
  normal) ;;
  sanitize) sanitizer_options ;;
  *) echo "usage: scripts/monkey.sh [normal|sanitize] [SEEDS] [FRAMES] [JOBS]" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh" test
dir=$(configure_build "$mode")
cmake --build "$dir" --target game_tests -j "$jobs"

logs=$(mktemp -d /tmp/hoopstreak-monkey-XXXXXX)
export HOOPSTREAK_MONKEY_FRAMES=$frames
start=$(date +%s)
# The single quotes are meant: sh -c expands $0 and $1, the program and the log folder.
# shellcheck disable=SC2016
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} sh -c \
  'HOOPSTREAK_MONKEY_SEED_FIRST={} HOOPSTREAK_MONKEY_SEEDS=1 "$0" --gtest_filter=MonkeyTest.RandomSeeds \
     >"$1/seed-{}.log" 2>&1 || echo {} >>"$1/failed"' "$dir/tests/game/game_tests" "$logs"
elapsed=$(($(date +%s) - start))

total=$(cat "$logs"/seed-*.log | sed -n 's/^monkey: \([0-9]*\) frames over.*/\1/p' | awk '{s += $1} END {print s + 0}')
failed=""
if [ -f "$logs/failed" ]; then failed=$(sort -n "$logs/failed" | tr '\n' ' '); fi
echo "monkey: $total frames over $seeds seeds (from seed $first) in ${elapsed} s, $jobs at a time ($mode build); logs in $logs"
if [ -n "$failed" ]; then
  echo "monkey: failed seeds: $failed"
  for s in $failed; do
    sed -n '/^monkey seed [0-9]*, frame/,/replay:/p' "$logs/seed-$s.log"
    grep -m1 -E 'ERROR: AddressSanitizer|runtime error' "$logs/seed-$s.log" || true
  done
  exit 1
fi
