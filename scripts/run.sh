#!/usr/bin/env bash
# Installs the dependencies, builds everything and starts the desktop
# program. Without a display it denoises a sample photograph with the
# command-line tool instead and prints where it wrote the result.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=$(realpath "${QUENLOR_BUILD_DIR:-build}")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The settings file quenlor.txt lives in the working directory.
  mkdir -p "$HOME/quenlor"
  cd "$HOME/quenlor"
  exec "$build_dir/quenlor"
fi
echo "No display: denoising a sample photograph with the command-line tool instead."
input=/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg
output="$PWD/flower-denoised.jpg"
"$build_dir/quenlor-cli" "$input" "$output"
echo "Denoised $input"
echo "Wrote $output"
