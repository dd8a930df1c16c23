#!/usr/bin/env bash
# Builds the game and runs it in a window. Extra arguments go to the program (see --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target hoopstreak assets
exec "$root/build/src/hoopstreak" "$@"
