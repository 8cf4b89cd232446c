#!/usr/bin/env bash
# What the live readings cost the program, measured from outside: the real program under Xvfb
# (no accessibility bus), started through its frame and start-up dialog as an operator starts it,
# against a pseudo-terminal that live_feeder plays. The feeder sends 80 "Flow" readings a second
# (all a 9600-baud line carries), then 10 a second, then none, then as many as the terminal
# takes; for each phase the program's processor time (utime + stime from /proc/PID/stat) and its
# resident memory at the phase's start and end are printed.
#
# Usage: bench/live_cpu.sh [BUILD_DIR]        (default build/main)
#        LIVE_SECONDS=20 sets the length of each phase.
# Needs Xvfb, xdpyinfo (x11-utils) and xdotool; the targets vevedo and live_feeder built.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/main}
seconds=${LIVE_SECONDS:-20}
program=$build/app/vevedo
feeder=$build/bench/live_feeder
for file in "$program" "$feeder"; do
  [[ -x $file ]] || { echo "live_cpu.sh: $file is not built" >&2; exit 1; }
done

work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config
display=
xvfb= feeder_pid= program_pid=
cleanup() {
  for pid in $program_pid $feeder_pid $xvfb; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Polls a command until it succeeds, for at most $1 seconds.
until_ok() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

for number in $(shuf -i 150-250 -n 20); do
  [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
  display=:$number
  break
done
[[ -n $display ]] || { echo "live_cpu.sh: no free display number" >&2; exit 1; }
Xvfb "$display" -noreset -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
until_ok 20 xdpyinfo -display "$display" || { echo "live_cpu.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=$display QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 QT_ACCESSIBILITY=0

mkfifo "$work/feeder.out"
"$feeder" --ports-dir "$XDG_CONFIG_HOME/vevedo/ports" --port 1 start:3 \
  "80:$seconds" "10:$seconds" "idle:$seconds" "flood:$seconds" >"$work/feeder.out" &
feeder_pid=$!
exec 3<"$work/feeder.out"
read -r -u 3 line  # "begin start": the port is published
until_ok 10 test -L "$XDG_CONFIG_HOME/vevedo/ports/com1"

"$program" >"$work/program.log" 2>&1 &
program_pid=$!

# The operator's way in: "Startup" on the frame's menu bar, "Comm Port 1" from the dialog's
# list, OK. Without a window manager the windows stand where the program puts them.
window_named() { xdotool search --onlyvisible --name "^$1\$" | head -n 1 | grep .; }
until_ok 30 window_named 'Zirirav Instruments.*' || { echo "live_cpu.sh: no frame" >&2; exit 1; }
frame=$(window_named 'Zirirav Instruments.*')
xdotool mousemove --window "$frame" 20 10 click 1
until_ok 10 window_named Startup || { echo "live_cpu.sh: no start-up dialog" >&2; exit 1; }
dialog=$(window_named Startup)
# The list's arrow at the right end of the port box (360, 720, 1935 x 315 twips), then its first
# entry just below the box.
tpp=15
xdotool mousemove --window "$dialog" $(((360 + 1935) / tpp - 6)) $(((720 + 157) / tpp)) click 1
sleep 0.5
xdotool mousemove --window "$dialog" $((360 / tpp + 30)) $(((720 + 315) / tpp + 8)) click 1
sleep 0.5
xdotool mousemove --window "$dialog" $(((2040 + 600) / tpp)) $(((2160 + 247) / tpp)) click 1
until_ok 20 window_named 'Vevedo   Ver.*' || {
  echo "live_cpu.sh: the main window did not come up" >&2
  exit 1
}

# For a profiler to attach to: perf record -g -p PID.
echo "live_cpu.sh: program $program_pid is up" >&2
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$program_pid/status"; }

printf '%-8s %9s %12s %12s %10s %10s\n' phase seconds "cpu %core" "readings/s" "RSS0 KiB" \
  "RSS1 KiB"
while read -r -u 3 word name rest; do
  case $word in
    begin)
      start_ticks=$(cpu_ticks)
      start_rss=$(rss_kib)
      ;;
    end)
      [[ $name == start ]] && continue
      end_ticks=$(cpu_ticks)
      end_rss=$(rss_kib)
      consumed=$(sed -E 's/.*consumed=([0-9]+).*/\1/' <<<"$rest")
      elapsed=$(sed -E 's/.*seconds=([0-9.]+).*/\1/' <<<"$rest")
      awk -v n="$name" -v s="$elapsed" -v t=$((end_ticks - start_ticks)) -v hz="$ticks" \
        -v c="$consumed" -v r0="$start_rss" -v r1="$end_rss" \
        'BEGIN { printf "%-8s %9.2f %12.2f %12.0f %10d %10d\n", n, s, 100 * t / hz / s, c / s, r0, r1 }'
      ;;
  esac
done
kill -0 "$program_pid" 2>/dev/null || { echo "live_cpu.sh: the program ended early" >&2; exit 1; }
