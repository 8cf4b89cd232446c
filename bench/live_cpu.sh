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

bench_phase_table
kill -0 "$program_pid" 2>/dev/null || bench_fail "the program ended early"
