#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the content scripts need.
# As root it runs apt-get; otherwise it prints the apt-get line to run and stops.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libfmt-dev nlohmann-json3-dev libglm-dev libutfcpp-dev libcli11-dev
  libsqlite3-dev libspng-dev libdeflate-dev libpng-dev libsndfile1-dev libvorbis-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libgbm-dev
  libfreetype-dev fonts-noto-cjk libtinygltf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev zlib1g-dev
  chromium
  libsdl2-dev libimgui-dev xvfb xdotool imagemagick
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
