#!/usr/bin/env bash
# Builds and runs every test: a normal build, then an AddressSanitizer + UndefinedBehaviorSanitizer build.
#   scripts/test.sh            both builds
#   scripts/test.sh normal     only the normal build (build/)
#   scripts/test.sh sanitize   only the sanitizer build (build-asan/, clang; it also builds the fuzzers)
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

# shellcheck source=scripts/builds.sh
. "$root/scripts/builds.sh"
jobs=$(nproc)
run() {
  local dir
  dir=$(configure_build "$1")
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${ctest_args[@]}"
}
ctest_args=("$@")

case "$mode" in
  all|normal|sanitize|web) ;;
  *) echo "usage: scripts/test.sh [all|normal|sanitize|web] [ctest arguments...]" >&2; exit 2 ;;
esac

if [ "$mode" = all ] || [ "$mode" = normal ]; then
  run normal
fi
if [ "$mode" = all ] || [ "$mode" = sanitize ]; then
  sanitizer_options
  run sanitize
fi
if [ "$mode" = all ] || [ "$mode" = web ]; then
  "$root/scripts/web.sh" test
fi
