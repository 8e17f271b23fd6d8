#!/usr/bin/env bash
# Builds the whole test suite a second time with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer into build-asan/ (or
# $QUENLOR_ASAN_BUILD_DIR) and runs it, window tests under Xvfb included.
# Any sanitizer report fails its test, and so the script.
#
#   scripts/test-sanitizers.sh            everything
#   scripts/test-sanitizers.sh -LE gui    without the window tests
#
# Arguments go to ctest. Reports that are provably inside system libraries
# are suppressed in tests/sanitizers/, one reason per entry.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${QUENLOR_ASAN_BUILD_DIR:-build-asan}
suppressions=$PWD/tests/sanitizers

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLOR_SANITIZE=ON -DQUENLOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

# allocator_may_return_null: an allocation that cannot be served returns
# null, as it does without the sanitizer; the program handles that (nothrow
# allocation) and the tests of oversized input rely on it.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export POCL_CACHE_DIR=$PWD/$build_dir/pocl-cache

# The OpenCL and window tests run apart, with full stacks for every
# allocation: PoCL and GTK allocate in code without frame pointers, and only
# a full stack shows that what they keep is their own (lsan.supp).
status=0
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" -LE 'gpu|gui' "$@" || status=1
ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 \
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" -L 'gpu|gui' "$@" || status=1
exit $status
