# The native build folders and how each is configured, for the scripts that build them (sourced).
#   configure_build normal|sanitize [cmake arguments...]   configures build/ or build-asan/; prints the folder
#
# normal: RelWithDebInfo with gcc: the game, the leaderboard server, the tests and the benchmarks.
# sanitize: clang with AddressSanitizer and UndefinedBehaviorSanitizer: the tests, the benchmarks and the
# fuzzers in one build, so the second compiler's warnings, the sanitizers and the fuzzers cost one build,
# not two. HOOPSTREAK_WERROR=ON makes warnings errors, OFF not; unset, a folder keeps its setting.

# shellcheck shell=bash
builds_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

configure_build() {
  local kind=$1
  shift
  local dir flags
  case "$kind" in
    normal)
      dir=$builds_root/build
      flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOOPSTREAK_TESTS=ON -DHOOPSTREAK_BENCH=ON -DHOOPSTREAK_BOARD=ON)
      ;;
    sanitize)
      dir=$builds_root/build-asan
      flags=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
             -DHOOPSTREAK_SANITIZE=ON -DHOOPSTREAK_FUZZ=ON -DHOOPSTREAK_TESTS=ON -DHOOPSTREAK_BENCH=ON -DHOOPSTREAK_BOARD=ON)
      # A folder configured by another compiler (an older checkout made it with gcc) cannot switch.
      if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$dir/CMakeCache.txt"; then
        echo "builds: $dir was configured with another compiler; configuring it afresh" >&2
        rm -rf "$dir"
      fi
      ;;
    *) echo "builds: no build '$kind'" >&2; return 2 ;;
  esac
  # Unset, a folder keeps the warning setting it has, so a second script does not rebuild it all.
  [ -n "${HOOPSTREAK_WERROR:-}" ] && flags+=(-DHOOPSTREAK_WERROR="$HOOPSTREAK_WERROR")
  cmake -S "$builds_root" -B "$dir" -G Ninja "${flags[@]}" "$@" >/dev/null
  echo "$dir"
}

# What the sanitizers do on a finding: stop, with the stack.
sanitizer_options() {
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}
