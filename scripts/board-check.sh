#!/usr/bin/env bash
# The board's kill test at full length: the server SIGKILLed 200 times (unless told) during a load run, on
# SQLite and on PostgreSQL, then every acknowledged run checked. CI runs the same test with 20 kills.
#   scripts/board-check.sh [KILLS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
# shellcheck source=scripts/builds.sh
. "$root/scripts/builds.sh"
dir=$(configure_build normal)
cmake --build "$dir" --target board_tests
HOOPSTREAK_BOARD_KILLS=${1:-200} "$dir/tests/board/board_tests" --gtest_filter='*BoardKillTest*:*BoardTwoProcesses*'
