#!/usr/bin/env bash
# Pictures of the program talking to the simulator, for the README: the start-up dialog and the
# main window in both layouts and the trend window, taken from the real windows under Xvfb.
# Usage: tools/screenshot.sh [OUTPUT_DIR]   (default docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
mkdir -p "$out"
bash tools/install-deps.sh
build=${VEVEDO_BUILD:-build/main}  # an existing build folder may be given
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vevedo-sim vevedo-shot

work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -noreset -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sim=
cleanup() {
  [[ -n "$sim" ]] && kill "$sim" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
sleep 1

shoot() {  # kind, picture of the main window (or --trend and its picture), optional dialog picture
  local kind=$1 rate=()
  shift
  [[ $1 == --trend ]] && rate=(--flow-rate 20)
  "$build"/sim/vevedo-sim --kind "$kind" --port 1 --seed 7 "${rate[@]}" >/dev/null &
  sim=$!
  sleep 0.5
  if [[ $1 == --trend ]]; then
    "$build"/tools/screenshot/vevedo-shot --trend 1 "$2" 1234
  else
    "$build"/tools/screenshot/vevedo-shot 1 "$1" 1234 ${2:+"$2"}
  fi
  kill "$sim"
  wait "$sim" 2>/dev/null || true
  sim=
}
shoot controller "$out/main-controller.png" "$out/startup.png"
shoot meter "$out/main-meter.png"
shoot controller --trend "$out/trend.png"
