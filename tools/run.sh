#!/usr/bin/env bash
# Builds Vevedo, serves a simulated instrument on Comm Port 1 and starts the program; the
# simulator stops when the program closes. Extra arguments go to the simulator
# (for example: tools/run.sh --kind meter).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display here: run it under a virtual one with  xvfb-run -a bash tools/run.sh  (after: apt-get install -y xvfb xauth)" >&2
  exit 1
fi
bash tools/install-deps.sh
cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/main --target vevedo vevedo-sim

build/main/sim/vevedo-sim --port 1 "$@" &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
sleep 0.5
echo "Choose Startup, then Comm Port 1, then OK."
build/main/app/vevedo
