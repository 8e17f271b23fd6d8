#!/usr/bin/env bash
# Installs the dependencies, builds the program and denoises a sample
# photograph with the command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=${QUENLOR_BUILD_DIR:-build}
input=/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg
output="$PWD/flower-denoised.jpg"
"$build_dir/quenlor-cli" "$input" "$output"
echo "Denoised $input"
echo "Wrote $output"
