#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and benchmarking need.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: run as root (apt-get needs it)" >&2
  exit 1
fi
packages=(
  g++ cmake make ninja-build pkg-config gettext
  libgtest-dev libgmock-dev libbenchmark-dev libjpeg-turbo-progs
  libwxgtk3.2-dev wx3.2-i18n
  libopencv-dev
  libcanberra-dev libasound2-dev sound-theme-freedesktop libfontconfig-dev
  cimg-dev
  libfreeimage-dev libtiff-dev libjpeg62-turbo-dev zlib1g-dev
  libcli11-dev
  ocl-icd-opencl-dev opencl-headers pocl-opencl-icd
  xvfb xauth
  libjxl-testdata
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
