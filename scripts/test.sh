#!/usr/bin/env bash
# Builds and runs every test: a normal build, then an AddressSanitizer + UndefinedBehaviorSanitizer build.
#   scripts/test.sh            both builds
#   scripts/test.sh normal     only the normal build (build/)
#   scripts/test.sh sanitize   only the sanitizer build (build-asan/)
#   scripts/test.sh web        only the browser build and its tests in Chromium, Firefox and WebKit (build-web/)
# Extra arguments after the mode go to ctest (for example -R Scheduler). HOOPSTREAK_WERROR=ON makes
# warnings errors (CI sets it). Each mode installs what it needs first (scripts/setup.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-all}
[ $# -gt 0 ] && shift
case "$mode" in
  normal|sanitize) "$root/scripts/setup.sh" test ;;
  web) "$root/scripts/setup.sh" web ;;
  *) "$root/scripts/setup.sh" all ;;
esac

jobs=$(nproc)
run() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DHOOPSTREAK_WERROR="${HOOPSTREAK_WERROR:-OFF}" "$@" >/dev/null
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${ctest_args[@]}"
}
ctest_args=("$@")

case "$mode" in
  all|normal|sanitize|web) ;;
  *) echo "usage: scripts/test.sh [all|normal|sanitize|web] [ctest arguments...]" >&2; exit 2 ;;
esac

if [ "$mode" = all ] || [ "$mode" = normal ]; then
  run "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOOPSTREAK_TESTS=ON -DHOOPSTREAK_BENCH=ON
fi
if [ "$mode" = all ] || [ "$mode" = sanitize ]; then
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  run "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DHOOPSTREAK_SANITIZE=ON -DHOOPSTREAK_TESTS=ON \
    -DHOOPSTREAK_BENCH=OFF
fi
if [ "$mode" = all ] || [ "$mode" = web ]; then
  "$root/scripts/web.sh" test
fi
