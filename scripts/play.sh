#!/usr/bin/env bash
# Builds the game and runs it in a window. Extra arguments go to the program (see --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" play
# A first build here leaves out the tests, the benchmarks and the leaderboard server, whose libraries
# playing does not need; scripts/test.sh turns them on in the same folder.
if [ -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" >/dev/null
else
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOOPSTREAK_TESTS=OFF \
    -DHOOPSTREAK_BENCH=OFF -DHOOPSTREAK_BOARD=OFF >/dev/null
fi
cmake --build "$root/build" --target hoopstreak assets
exec "$root/build/src/hoopstreak" "$@"
