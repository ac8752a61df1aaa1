#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds, then plays or runs every test.
#   bash tools/setup.sh play   build and start "Drevon-Kaltis Single"
#   bash tools/setup.sh test   build and run every test, then every test
#                              again under address and UB sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-play}

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev libgl-dev libxcb1-dev
  libgtest-dev libbenchmark-dev
  fonts-urw-base35
  xvfb xdotool x11-utils imagemagick openbox
)
# The sound tests start a PulseAudio server of their own on a null sink. A
# desktop that runs PipeWire's PulseAudio server keeps it: installing
# pulseaudio beside it would start a second server that competes with it;
# there those tests skip.
if [ "$mode" = test ] && ! dpkg-query -W -f='${Status}' pipewire-pulse 2>/dev/null | grep -q "install ok installed"; then
  packages+=(pulseaudio)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

jobs=$(nproc)
cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"

case "$mode" in
  play)
    exec "build/bin/Drevon-Kaltis Single"
    ;;
  test)
    ctest --test-dir build --output-on-failure -j "$jobs"
    cmake -S . -B build-asan -G Ninja -DDK_SANITIZE=ON
    cmake --build build-asan -j "$jobs"
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
