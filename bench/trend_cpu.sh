#!/usr/bin/env bash
# What the trend window costs: the real program under Xvfb, on a pseudo-terminal that
# vevedo-trend-feed plays the instrument on.
#  1. 80 "Flow" replies a second for 20 s, without and with --trend: the program's processor time
#     (user + system, from /proc/PID/stat) over those 20 s; and with a one-minute trend measured
#     after its first minute, when the window holds all the points it keeps (the most it draws).
#  2. 10^6 readings fed as fast as the program takes them, with --trend: resident memory (VmRSS)
#     when the readings start, while they come, and after the last.
# A measuring script, not a test: it prints the figures and checks nothing.
# Usage: bench/trend_cpu.sh [READINGS]   (default 1000000, 0 skips the memory part;
#        VEVEDO_BUILD picks the build folder)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
readings=${1:-1000000}
rate=80
seconds=20
build=${VEVEDO_BUILD:-build/main}
cmake --build "$build" --target vevedo vevedo-trend-feed >/dev/null

work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/vevedo/ports"
link="$XDG_CONFIG_HOME/vevedo/ports/com1"
display=:$((70 + RANDOM % 19))
Xvfb "$display" -noreset -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
program=
feeder=
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  [[ -n "$feeder" ]] && kill "$feeder" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
ticks=$(getconf CLK_TCK)

wait_for() {  # a shell condition, polled for up to 20 s
  for _ in $(seq 200); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  echo "trend_cpu: timed out waiting for: $1" >&2
  return 1
}

cpu_ticks() {  # user + system time of a process, in clock ticks
  local stat rest
  read -r stat <"/proc/$1/stat"
  rest=${stat##*) }
  # shellcheck disable=SC2086
  set -- $rest
  echo $((${12} + ${13}))
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# Starts the feeder and the program with the given options, and takes the program through
# Startup, Comm Port 1 and OK as an operator would; returns once the readings start.
start() {  # feeder arguments..., --, program options...
  local feed=() options=()
  while [[ $1 != -- ]]; do feed+=("$1"); shift; done
  shift
  options=("$@")
  build_dir=$build
  "$build_dir/bench/vevedo-trend-feed" "$link" "${feed[@]}" >"$work/feed.log" &
  feeder=$!
  wait_for '[[ -L $link ]]'
  "$build_dir/app/vevedo" "${options[@]}" >"$work/program.log" 2>&1 &
  program=$!
  wait_for 'xdotool search --name "^Zirirav" >/dev/null 2>&1'
  sleep 0.5
  xdotool mousemove 25 10 click 1  # the frame's "Startup"
  wait_for 'xdotool search --name "^Startup$" >/dev/null 2>&1'
  sleep 0.3
  local dialog x y
  dialog=$(xdotool search --name "^Startup$" | head -1)
  xdotool windowfocus --sync "$dialog"
  xdotool key Down  # Comm Port 1, tried and remembered
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  x=$X y=$Y
  xdotool mousemove $((x + 176)) $((y + 160)) click 1  # OK
  wait_for 'grep -q feeding "$work/feed.log"'
}

stop() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
  kill "$feeder" 2>/dev/null || true
  wait "$feeder" 2>/dev/null || true
  feeder=
}

measure_cpu() {  # label, seconds fed before measuring, program options...
  local label=$1 warm=$2 before after
  shift 2
  start --rate "$rate" --seconds $((warm + seconds)) -- "$@"
  sleep "$warm"
  before=$(cpu_ticks "$program")
  wait_for 'grep -q "^done" "$work/feed.log"' || true
  wait "$feeder" || true
  feeder=
  after=$(cpu_ticks "$program")
  used=$((after - before))
  printf '%-24s %6.2f s processor time over %d s at %d readings/s (%.1f %% of one core)\n' \
    "$label" "$(echo "$used / $ticks" | bc -l)" "$seconds" "$rate" \
    "$(echo "100 * $used / $ticks / $seconds" | bc -l)"
  stop
}

echo "CPU, $rate readings a second for $seconds s:"
measure_cpu "without --trend" 0
without=$used
measure_cpu "with --trend" 0 --trend
with=$used
printf 'ratio with/without: %.2f\n' "$(echo "$with / $without" | bc -l)"
measure_cpu "full 1-minute trend" 60 --trend --trend-minutes 1
printf 'ratio full trend/without: %.2f\n' "$(echo "$used / $without" | bc -l)"

((readings > 0)) || exit 0
echo
echo "Memory, $readings readings fed as fast as the program takes them, with --trend:"
start --fast --count "$readings" -- --trend
startRss=$(rss_kb "$program")
peak=$startRss
began=$(date +%s)
while ! grep -q "^done" "$work/feed.log"; do
  sleep 1
  now=$(rss_kb "$program")
  ((now > peak)) && peak=$now
done
sleep 2  # the last readings drawn
endRss=$(rss_kb "$program")
((endRss > peak)) && peak=$endRss
took=$(($(date +%s) - began))
printf 'RSS at the start %d KiB, after %s readings %d KiB (%+d KiB), highest %d KiB; %d s, about %d readings/s\n' \
  "$startRss" "$(sed -n 's/^done //p' "$work/feed.log")" "$endRss" $((endRss - startRss)) "$peak" \
  "$took" $((readings / (took > 0 ? took : 1)))
stop
