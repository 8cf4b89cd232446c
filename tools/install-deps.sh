#!/usr/bin/env bash
# Installs what building, running and testing Vevedo needs on Debian 12, when it is missing.
set -euo pipefail
packages=(cmake g++ clang libclang-rt-14-dev lld ninja-build libgtest-dev libgmock-dev
  libbenchmark-dev libboost-dev qt6-base-dev qt6-serialport-dev libqt6opengl6-dev
  xvfb xauth x11-utils xdotool imagemagick fonts-liberation fonts-dejavu-core clang-format
  qt6-charts-dev qt6-httpserver-dev qt6-websockets-dev libcli11-dev prometheus
  desktop-file-utils appstream lintian dpkg-dev file librsvg2-bin libglib2.0-bin xdg-user-dirs
  man-db)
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

# A comma-decimal locale, so the tests that read numbers under one have one to use.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  export DEBIAN_FRONTEND=noninteractive
  dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed" || {
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends locales >/dev/null
  }
  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  locale-gen >/dev/null
fi
