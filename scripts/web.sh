#!/usr/bin/env bash
# The browser build.
#   scripts/web.sh               builds the site into build-web/site (the libraries once, then cached)
#   scripts/web.sh serve [PORT]  serves build-web/site on 127.0.0.1 (8080 by default), with the leaderboard
#                                beside it under /board/ when build/ has it (on PORT + 1)
#   scripts/web.sh test          builds, then runs the browser tests: headless Chromium, and Firefox ESR and
#                                WebKitGTK under Xvfb
# The assets come from the native build (build/), whose assetgen draws them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$root/build-web/site

# http-server from the project's node_modules (npm ci from package-lock.json; setup installs npm): the
# .br and .gz copies with their Content-Encoding, a year's cache on content-hashed names, none on the rest.
node_deps() {
  # npm ci only when the lock file changed since the last install (npm comes with the machine's node).
  if ! cmp -s "$root/package-lock.json" "$root/node_modules/.package-lock.json.installed" 2>/dev/null; then
    (cd "$root" && npm ci --no-audit --no-fund --loglevel=error >&2)
    cp "$root/package-lock.json" "$root/node_modules/.package-lock.json.installed"
  fi
}
serve_site() {
  node_deps
  echo "web: serving $1 on http://127.0.0.1:$2/" >&2
  exec node "$root/scripts/web-serve.mjs" "$@"
}

mode=${1:-build}
case "$mode" in
  build|test) ;;
  serve)
    port=${2:-8080}
    site=${3:-$site}
    [ -f "$site/index.html" ] || { echo "web: no site yet; run scripts/web.sh first" >&2; exit 1; }
    # The leaderboard beside the page, on the next port, for the page's board/ (docs/BOARD.md).
    board=$root/build/server/hoopstreak-board
    if [ -x "$board" ]; then
      board_port=$((port + 1))
      "$board" --db "$root/build-web/board.sqlite" --listen "127.0.0.1:$board_port" --assets "$root/build/assets" \
        --exit-with-parent &
      echo "web: the leaderboard on http://127.0.0.1:$board_port/ (build-web/board.sqlite), under /board/" >&2
      serve_site "$site" "$port" "http://127.0.0.1:$board_port/"
    else
      echo "web: no leaderboard beside the page: scripts/test.sh normal builds $board" >&2
      serve_site "$site" "$port"
    fi
    ;;
  *) echo "usage: scripts/web.sh [build | serve [PORT] | test]" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh" web
node_deps
jobs=${HOOPSTREAK_JOBS:-8}
start=$(date +%s)

# The native side: assetgen draws the pictures, sounds and icons the page preloads.
if [ ! -f "$root/build/build.ninja" ]; then
  # Only what the page needs from it: the tests' libraries come with scripts/setup.sh test.
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOOPSTREAK_TESTS=OFF \
    -DHOOPSTREAK_BENCH=OFF >/dev/null
fi
targets=(assets)
# The native driver the tests compare with and replay records with; the leaderboard the page sends to
# (a folder that scripts/play.sh made leaves the board out: turned on here).
if [ "$mode" = test ]; then
  targets+=(hoopstreak hoopstreak-board)
  cmake -S "$root" -B "$root/build" -DHOOPSTREAK_BOARD=ON >/dev/null
fi
cmake --build "$root/build" --target "${targets[@]}" -j "$jobs"

deps=$("$root/scripts/web-deps.sh")

# emcc needs Debian's acorn; the node on PATH may not be Debian's. Test programs of CMake's checks run
# under node without its fetch, since emscripten's default flag for that makes node refuse to start.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$root/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" \
  -DHOOPSTREAK_WEB_DEPS="$deps" -DHOOPSTREAK_WEB_ASSETS="$root/build/assets" \
  -DHOOPSTREAK_WEB_ICONS="$root/build/web-icons" >/dev/null
cmake --build "$root/build-web" -j "$jobs"

echo "web: built $site in $(($(date +%s) - start)) s" >&2

if [ "$mode" = test ]; then
  # Two chains side by side (given four cores or more), of about the same length: Chromium's play-through,
  # its saves under a hostile browser store, 30 runs whose records the native program replays and the
  # page's runs reaching a leaderboard; Firefox's
  # and WebKit's
  # (each on a virtual display of its own), then Chromium's page checks. Most of their time is the game's
  # own animations, so together they cost little more than one. Node's test runner prints its own
  # summary; the screenshots, consoles and transcripts stay for a look.
  out=$root/build-web/browser-test
  mkdir -p "$out"
  chromium() {
    node --experimental-websocket "$root/tests/web/browser_test.mjs" "$site" "$root/build/src/hoopstreak" \
      "$root/build/assets" "$out" &&
      node --experimental-websocket "$root/tests/web/saves_test.mjs" "$site" "$out" &&
      node --experimental-websocket "$root/tests/web/record_test.mjs" "$site" "$root/build/src/hoopstreak" \
        "$root/build/assets" "$out/records" --runs 30 --browsers 2 &&
      node --experimental-websocket "$root/tests/web/board_test.mjs" "$site" \
        "$root/build/server/hoopstreak-board" "$root/build/assets" "$out"
  }
  others() {
    node --experimental-websocket "$root/tests/web/firefox_test.mjs" "$site" "$out" &&
      /usr/bin/python3 "$root/tests/web/webkit_test.py" "$site" "$out" &&
      node --experimental-websocket "$root/tests/web/page_test.mjs" "$site" "$root/build/assets" "$out"
  }
  status=0
  if [ "$(nproc)" -ge 4 ]; then
    chromium >"$out/chromium.log" 2>&1 &
    chromium_pid=$!
    others >"$out/others.log" 2>&1 &
    others_pid=$!
    wait "$chromium_pid" || status=1
    wait "$others_pid" || status=1
    cat "$out/chromium.log" "$out/others.log"
  else
    # On two cores three browsers' software drawing at once starves them all: one chain at a time.
    chromium || status=1
    others || status=1
  fi
  [ "$status" = 0 ] || echo "web: a browser test failed (logs in $out)" >&2
  exit "$status"
fi
