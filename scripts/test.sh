#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=${QUENLOR_BUILD_DIR:-build}
export POCL_CACHE_DIR="$PWD/$build_dir/pocl-cache"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
