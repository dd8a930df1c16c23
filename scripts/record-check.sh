#!/usr/bin/env bash
# Plays 200 runs through the driver with a bot's human-like timing, saves each run's record and replays it
# (tests/process/record_session_test.cpp): every replayed count must equal the stored one. Uses build/.
#   scripts/record-check.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-200}
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} cmake --build "$root/build" --target process_tests
HOOPSTREAK_RECORD_RUNS=$runs "$root/build/tests/process/process_tests" --gtest_filter='RecordSession.*'
