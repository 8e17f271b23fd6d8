#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) and runs
# them.
#
#   scripts/fuzz.sh                        CI's run: the same on every run of a commit
#   scripts/fuzz.sh SECONDS [PROCESSES]    a longer run by hand, with fresh random seeds
#
# Per target fuzz_<name>, both first replay, one file at a time, every input
# kept in fuzz/findings/<name>/ (inputs that once made the target fail,
# mended since) and every seed of <build>/fuzz/seeds/<name> (small valid
# files written by the build).
#
# CI's run then explores with two processes, each with a fixed seed and a
# fixed number of runs, from the seeds and the kept inputs, into a corpus
# folder emptied first: what it tries depends on the commit alone, never on
# an earlier run, the clock or the machine. It does without the fuzzer's
# hints from compared bytes (-use_cmp, -use_memmem): those come from every
# memcmp and strcmp of the process, also of the names of temporary files,
# which are random. The build leaves out what would make the coverage of an
# input differ between runs (cmake/QuenlorTargets.cmake), and the runs go
# without address randomisation where the system allows it: FreeImage reads
# memory it never wrote on some damaged files, and what that memory holds
# then depends on where things were placed. The counts below take about a
# minute per target on two processors. A fault that these runs miss is
# found by hand.
#
# A run by hand explores for SECONDS seconds per target with PROCESSES
# processes (default 1), each with a random seed, from the corpus that
# earlier runs by hand grew in <build>/fuzz/corpus/<name>, the seeds and the
# kept inputs. Run it for half an hour or more whenever a reader or a check
# of the files changes. FreeImage and the toolkit are system libraries
# without the sanitizers' checks: a write past a buffer inside them shows
# only as a crash later on, often of another input ("deadly signal" on an
# input that reads fine on its own). Such faults are found by reading the
# grown corpus with a build without sanitizers under valgrind.
#
# The build goes to build-fuzz/ (or $QUENLOR_FUZZ_BUILD_DIR); logs go to
# <build>/fuzz/logs/. An input that crashes, leaks, hangs or runs out of
# memory while exploring is kept in <build>/fuzz/findings/<name>/. The
# script fails when any target failed. To keep a finding: mend the fault
# (a check of the file's structure before the reader that misbehaves),
# copy the input into fuzz/findings/<name>/ under a name that says what it
# is, and add a row for its kind of fault to the tests of damaged files
# (tests/core/badfiles_test.cpp); tests/core/fuzzfindings_test.cpp reads
# every kept image the ways a user's file is read.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=
processes=1
if [ $# -gt 0 ]; then
  case "$1" in
    ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS [PROCESSES]]" >&2; exit 2 ;;
  esac
  seconds=$1
  processes=${2:-1}
  case "$processes" in
    ''|0|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS [PROCESSES]]" >&2; exit 2 ;;
  esac
fi

scripts/install-deps.sh
build_dir=${QUENLOR_FUZZ_BUILD_DIR:-build-fuzz}
suppressions=$PWD/tests/sanitizers
kept_root=$PWD/fuzz/findings

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLOR_FUZZ=ON -DQUENLOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target quenlor_fuzz

# allocator_may_return_null: an impossible allocation fails as it does
# without the sanitizer, so the readers' handling of that failure is tested.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$suppressions/lsan.supp:print_suppressions=0}

# CI's exploration: the seed of each of the two processes, and runs per
# process. Measured with `taskset -c 0,1 scripts/fuzz.sh` on a quiet
# machine: 55, 50 and 35 to 60 seconds; twice that while other builds run.
ci_seeds=(1 2)
declare -A ci_runs=([imagefile]=3200 [jpegcodec]=30000 [settingsfile]=100000)

# -timeout: an input that takes this long counts as a hang.
# -rss_limit_mb: a file that makes the program take more is a finding (a
# decompression bomb that got past the header checks).
limits=(-timeout=30 -rss_limit_mb=2048 -max_len=8192)

fixed_layout=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed_layout=(setarch "$(uname -m)" -R); fi

fuzz_dir=$build_dir/fuzz
mkdir -p "$fuzz_dir/logs"
shopt -s nullglob  # a target may have no kept inputs yet
status=0

# Every kept input and every seed, one file at a time.
replay() {
  local target=$1 name=$2 log=$fuzz_dir/logs/$2-replay.log
  local files=("$kept_root/$name"/* "$fuzz_dir/seeds/$name"/*)
  if "$target" "${limits[@]}" "${files[@]}" >"$log" 2>&1; then
    echo "  replayed ${#files[@]} kept inputs and seeds"
    return 0
  fi
  echo "fuzz_$name failed on a kept input or a seed; log $log:"
  tail -60 "$log"
  return 1
}

# Explores with one process per seed given, all at once, from the seeds and
# the kept inputs. A number is a fixed seed: its process runs `runs` inputs
# into a corpus folder of its own under `corpus`, shared with nothing.
# "random" is a fresh seed: its process runs for `seconds` into `corpus`,
# which it shares with the other processes and earlier runs.
explore() {
  local target=$1 name=$2 corpus=$3
  shift 3
  local findings=$fuzz_dir/findings/$name
  mkdir -p "$findings" "$corpus"
  local sources=("$fuzz_dir/seeds/$name")
  [ -d "$kept_root/$name" ] && sources+=("$kept_root/$name")
  local pids=() logs=() seed log own options layout
  for seed in "$@"; do
    if [ "$seed" = random ]; then
      log=$fuzz_dir/logs/$name-${#logs[@]}.log
      own=$corpus
      options=(-max_total_time="$seconds")
      layout=()
    else
      log=$fuzz_dir/logs/$name-seed-$seed.log
      own=$corpus/seed-$seed
      mkdir -p "$own"
      options=(-seed="$seed" -runs="$runs" -reload=0 -use_cmp=0 -use_memmem=0)
      layout=("${fixed_layout[@]}")
    fi
    "${layout[@]}" "$target" "${options[@]}" "${limits[@]}" -print_final_stats=1 -artifact_prefix="$findings/" \
      "$own" "${sources[@]}" >"$log" 2>&1 &
    pids+=($!)
    logs+=("$log")
  done
  local failed=0 i
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      { grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "${logs[$i]}" || true; } |
        sed "s|^|  ${logs[$i]##*/}: |"
    else
      failed=1
      echo "fuzz_$name found a problem; input in $findings/, log ${logs[$i]}:"
      tail -60 "${logs[$i]}"
    fi
  done
  return $failed
}

for target in "$fuzz_dir"/fuzz_*; do
  name=${target##*/fuzz_}
  started=$SECONDS
  echo "fuzz_$name"
  replay "$target" "$name" || { status=1; continue; }
  if [ -z "$seconds" ]; then
    runs=${ci_runs[$name]:-10000}
    echo "  exploring: seeds ${ci_seeds[*]}, $runs runs each"
    rm -rf "$fuzz_dir/ci-corpus/$name"
    explore "$target" "$name" "$fuzz_dir/ci-corpus/$name" "${ci_seeds[@]}" || status=1
  else
    echo "  exploring: ${seconds}s, $processes processes with random seeds"
    randoms=()
    for ((i = 0; i < processes; ++i)); do randoms+=(random); done
    explore "$target" "$name" "$fuzz_dir/corpus/$name" "${randoms[@]}" || status=1
  fi
  echo "  $((SECONDS - started))s"
done
exit $status
