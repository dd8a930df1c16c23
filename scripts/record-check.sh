#!/usr/bin/env bash
# Plays runs by a bot with a player's timing, natively through the driver (tests/process/
# record_session_test.cpp) and on the real page in headless Chromium (tests/web/record_test.mjs), saves each
# run's record and replays it with the native program: every replayed count must equal the stored one.
#   scripts/record-check.sh [NATIVE-RUNS (200)] [PAGE-RUNS (200)]
# Builds build/ (native) and build-web/ (scripts/web.sh) first. Page runs play in real time, several
# browsers side by side (half the cores, at most 8).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-200}
page=${2:-200}
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} cmake --build "$root/build" --target process_tests hoopstreak
HOOPSTREAK_RECORD_RUNS=$native "$root/build/tests/process/process_tests" --gtest_filter='RecordSession.*'
if [ "$page" -gt 0 ]; then
  "$root/scripts/web.sh" build
  browsers=$(( $(nproc) / 2 ))
  [ "$browsers" -lt 1 ] && browsers=1
  [ "$browsers" -gt 8 ] && browsers=8
  out=$root/build-web/record-check
  rm -rf "$out"
  node --experimental-websocket "$root/tests/web/record_test.mjs" "$root/build-web/site" \
    "$root/build/src/hoopstreak" "$root/build/assets" "$out" --runs "$page" --browsers "$browsers"
fi
