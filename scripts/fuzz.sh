#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) and runs
# each for SECONDS seconds (default 60), one after the other.
#
#   scripts/fuzz.sh [SECONDS]
#
# The build goes to build-fuzz/ (or $QUENLOR_FUZZ_BUILD_DIR). Per target
# fuzz_<name>, the corpus grows in <build>/fuzz/corpus/<name> (seeded from
# <build>/fuzz/seeds/<name>, written by the build), the log goes to
# <build>/fuzz/logs/<name>.log, and an input that crashes, leaks, hangs or
# runs out of memory is kept in <build>/fuzz/findings/<name>/. The script
# fails when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
seconds=${1:-60}
build_dir=${QUENLOR_FUZZ_BUILD_DIR:-build-fuzz}
suppressions=$PWD/tests/sanitizers

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLOR_FUZZ=ON -DQUENLOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target quenlor_fuzz

# allocator_may_return_null: an impossible allocation fails as it does
# without the sanitizer, so the readers' handling of that failure is tested.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$suppressions/lsan.supp:print_suppressions=0}

fuzz_dir=$build_dir/fuzz
status=0
for target in "$fuzz_dir"/fuzz_*; do
  name=${target##*/fuzz_}
  corpus=$fuzz_dir/corpus/$name
  findings=$fuzz_dir/findings/$name
  log=$fuzz_dir/logs/$name.log
  mkdir -p "$corpus" "$findings" "$fuzz_dir/logs"
  echo "fuzz_$name: ${seconds}s"
  # -timeout: an input that takes this long counts as a hang.
  # -rss_limit_mb: a file that makes the program take more is a finding (a
  # decompression bomb that got past the header checks).
  if "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$fuzz_dir/seeds/$name" \
      >"$log" 2>&1; then
    { grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true; } |
      sed 's/^/  /'
  else
    status=1
    echo "fuzz_$name found a problem; input in $findings/, log $log:"
    tail -60 "$log"
  fi
done
exit $status
