#!/usr/bin/env bash
# The leaderboard's figures (bench/README.md, docs/BOARD.md): a bounded load on loopback, SUBMISSIONS runs
# from 50 clients, on SQLite and then on a PostgreSQL server of its own (two board processes sharing it,
# every acknowledged run then counted in the database), and the board benchmarks with 1,000,000 installs
# on both. Every step has a time limit; everything it starts it stops.
#   scripts/board-load.sh [SUBMISSIONS] [WORKERS]     100000 and 4 unless told
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
total=${1:-100000}
workers=${2:-4}
"$root/scripts/setup.sh" test
# shellcheck source=scripts/builds.sh
. "$root/scripts/builds.sh"
dir=$(configure_build normal)
cmake --build "$dir" --target hoopstreak-board board_load board_record_maker hoopstreak_bench assets

work=$(mktemp -d /tmp/board-load-XXXXXX)
pg=/usr/lib/postgresql/15/bin
boards=()
cleanup() {
  for pid in "${boards[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -f "$work/pg/PG_VERSION" ]; then as_pg "$pg/pg_ctl" -D "$work/pg" -m immediate -w stop >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# PostgreSQL will not run as root: as root, its server runs as nobody.
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}

"$dir/tests/board/board_record_maker" "$work/records" 3 5 8 12 20
records=("$work"/records/*.rec)

# Starts a board on $1; sets $pid and $port.
start_board() {
  "$dir/server/hoopstreak-board" --db "$1" --listen 127.0.0.1:0 --assets "$dir/assets" --workers "$workers" \
    --install-rate 0 --address-rate 0 >"$work/board-$2.out" 2>"$work/board-$2.err" &
  pid=$!
  boards+=("$pid")
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on .*:\([0-9]*\) with.*/\1/p' "$work/board-$2.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "board-load: the board on $1 did not start:" >&2
  cat "$work/board-$2.err" >&2
  exit 1
}
# load PORT PID TOTAL SEED
load() { timeout 900 "$dir/tests/board/board_load" "$1" "$2" "$3" 50 "$4" "${records[@]}"; }

echo "== SQLite: $total submissions, 50 clients, $workers workers"
start_board "$work/board.sqlite" sqlite
load "$port" "$pid" "$total" 1
kill "$pid"

echo "== PostgreSQL: $((total / 5)) submissions, 50 clients, $workers workers"
mkdir -p "$work/pg" "$work/pgsock"
[ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$work/pg" "$work/pgsock" && chmod 755 "$work"
as_pg "$pg/initdb" -D "$work/pg" -U postgres --auth=trust -N >/dev/null
as_pg "$pg/pg_ctl" -D "$work/pg" -o "-k $work/pgsock -c listen_addresses= -p 5433 -c max_connections=200" \
  -l "$work/pg/server.log" -w start >/dev/null
url="postgresql://postgres@/board?host=$work/pgsock&port=5433"
"$pg/psql" -q "postgresql://postgres@/postgres?host=$work/pgsock&port=5433" -c "CREATE DATABASE board"
start_board "$url" pg1
load "$port" "$pid" "$((total / 5))" 2

echo "== PostgreSQL, two board processes at once, each sent the same $((total / 10)) runs"
start_board "$url" pg2
port2=$port
pid2=$pid
start_board "$url" pg3
before=$("$pg/psql" -tA "$url" -c "SELECT count(*) FROM runs")
load "$port2" "$pid2" "$((total / 10))" 3 | tee "$work/two-a.log" &
first=$!
load "$port" "$pid" "$((total / 10))" 3 | tee "$work/two-b.log"
wait "$first"
# board_load fails unless every submission was acknowledged; the same runs twice must be stored once.
after=$("$pg/psql" -tA "$url" -c "SELECT count(*) FROM runs")
echo "board-load: both boards acknowledged all $((total / 10)) runs; the database holds $((after - before)) more"
[ "$((after - before))" -eq "$((total / 10))" ] || { echo "board-load: a run was not stored once" >&2; exit 1; }

echo "== benchmarks (1,000,000 installs on SQLite and PostgreSQL)"
"$pg/psql" -q "postgresql://postgres@/postgres?host=$work/pgsock&port=5433" -c "CREATE DATABASE bench"
HOOPSTREAK_BOARD_BENCH_POSTGRES="postgresql://postgres@/bench?host=$work/pgsock&port=5433" \
  timeout 1800 "$dir/bench/hoopstreak_bench" --benchmark_filter=Board
