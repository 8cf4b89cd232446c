#!/usr/bin/env bash
# Installs what building, running and testing Vevedo needs on Debian 12, when it is missing.
set -euo pipefail
packages=(cmake g++ clang libclang-rt-14-dev ninja-build libgtest-dev libgmock-dev
  libbenchmark-dev libboost-dev qt6-base-dev qt6-serialport-dev libqt6opengl6-dev
  xvfb xauth x11-utils xdotool imagemagick fonts-liberation fonts-dejavu-core clang-format)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
