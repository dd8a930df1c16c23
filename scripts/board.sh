#!/usr/bin/env bash
# Builds the leaderboard server and runs it on a SQLite file for a person (docs/BOARD.md).
#   scripts/board.sh [DB_FILE] [hoopstreak-board arguments...]   DB_FILE is board.sqlite unless told
# It listens on 127.0.0.1:8787 unless --listen says otherwise; Ctrl-C stops it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
db=${1:-board.sqlite}
[ $# -gt 0 ] && shift
# shellcheck source=scripts/builds.sh
. "$root/scripts/builds.sh"
dir=$(configure_build normal)
cmake --build "$dir" --target hoopstreak-board assets
exec "$dir/server/hoopstreak-board" --db "$db" --assets "$dir/assets" "$@"
