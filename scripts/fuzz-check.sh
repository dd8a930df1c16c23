#!/usr/bin/env bash
# The fuzzers, each for a while, all at once. They are built in the sanitizer build (build-asan/: clang,
# ASan and UBSan, every target), which scripts/test.sh has built already when it ran before.
#   scripts/fuzz-check.sh [SECONDS]    seconds per fuzzer (30)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
"$root/scripts/setup.sh" test

# shellcheck source=scripts/builds.sh
. "$root/scripts/builds.sh"
dir=$(configure_build sanitize)
cmake --build "$dir"

# A fresh corpus each run; what a fuzzer found is kept beside its log.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$dir/fuzz-runs
rm -rf "$out" && mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
names=()
for fuzzer in "$dir"/fuzz/*_fuzz; do
  name=$(basename "$fuzzer")
  mkdir -p "$work/$name"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/$name-" "$work/$name" \
    >"$out/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
[ ${#pids[@]} -gt 0 ] || { echo "fuzz-check: no fuzzer was built" >&2; exit 1; }

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/${names[$i]}.log" | grep -o '[0-9]*$' || true)
    echo "fuzz-check: ${names[$i]}: ${runs:-?} inputs in ${seconds} s, no fault"
  else
    failed=1
    echo "fuzz-check: ${names[$i]} FAILED; its log, $out/${names[$i]}.log, ends:" >&2
    tail -n 40 "$out/${names[$i]}.log" >&2
  fi
done
exit $failed
