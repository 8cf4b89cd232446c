#!/usr/bin/env bash
# What the live readings cost the program, measured from outside: the real program under Xvfb,
# started as an operator starts it, against a pseudo-terminal that live_feeder plays (bench/lib.sh).
# The feeder sends 80 "Flow" readings a second (all a 9600-baud line carries), then 10 a second,
# then none, then as many as the terminal takes; for each phase the program's processor time
# (utime + stime from /proc/PID/stat) and its resident memory at the phase's start and end are
# printed.
#
# Usage: bench/live_cpu.sh [BUILD_DIR]        (default build/main)
#        LIVE_SECONDS=20 sets the length of each phase.
# Needs Xvfb, xdpyinfo (x11-utils) and xdotool; the targets vevedo and live_feeder built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
source bench/lib.sh
seconds=${LIVE_SECONDS:-20}
bench_setup live_cpu.sh "${1:-build/main}"
bench_start_xvfb
bench_start_feeder start:3 "80:$seconds" "10:$seconds" "idle:$seconds" "flood:$seconds"
# shellcheck disable=SC2119  # no options: the program as it starts by default
bench_start_program

printf '%-8s %9s %12s %12s %10s %10s\n' phase seconds "cpu %core" "readings/s" "RSS0 KiB" \
  "RSS1 KiB"
while bench_next_phase; do
  [[ $phase_name == start ]] && continue
  awk -v n="$phase_name" -v s="$phase_seconds" -v t="$phase_ticks" -v hz="$bench_ticks" \
    -v c="$phase_consumed" -v r0="$phase_rss0" -v r1="$phase_rss1" \
    'BEGIN { printf "%-8s %9.2f %12.2f %12.0f %10d %10d\n", n, s, 100 * t / hz / s, c / s, r0, r1 }'
done
kill -0 "$program_pid" 2>/dev/null || bench_fail "the program ended early"
