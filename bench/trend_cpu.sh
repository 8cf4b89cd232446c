#!/usr/bin/env bash
# What the trend window costs: the real program under Xvfb, started as an operator starts it, on a
# pseudo-terminal that live_feeder plays the instrument on (bench/lib.sh).
#  1. 80 "Flow" readings a second for 20 s, without and with --trend: the program's processor time
#     (user + system, from /proc/PID/stat) over those 20 s; and with a one-minute trend measured
#     after its first minute, when the window holds all the points it keeps (the most it draws).
#  2. 10^6 readings fed as fast as the program takes them, with --trend: resident memory (VmRSS)
#     when the readings start, while they come, and after the last.
# A measuring script, not a test: it prints the figures and checks nothing.
# Usage: bench/trend_cpu.sh [READINGS]   (default 1000000, 0 skips the memory part;
#        VEVEDO_BUILD picks the build folder; TREND_SECONDS=20 the measured time and
#        TREND_WARM=60 the full trend's first minute, both shorter for a quick look)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
source bench/lib.sh
readings=${1:-1000000}
rate=80
seconds=${TREND_SECONDS:-20}
warm=${TREND_WARM:-60}
build=${VEVEDO_BUILD:-build/main}
cmake --build "$build" --target vevedo live_feeder >/dev/null
bench_setup trend_cpu.sh "$build"
bench_start_xvfb

measure_cpu() {  # label, seconds fed before measuring, program options...
  local label=$1 before=$2 phases=(start:1)
  shift 2
  ((before > 0)) && phases+=("$rate:$before")
  phases+=("$rate:$seconds")
  bench_start_feeder "${phases[@]}"
  bench_start_program "$@"
  while bench_next_phase; do :; done  # the figures of the last phase stay
  used=$phase_ticks
  awk -v l="$label" -v t="$used" -v hz="$bench_ticks" -v s="$phase_seconds" -v r="$rate" \
    -v c="$phase_consumed" \
    'BEGIN { printf "%-24s %6.2f s processor time over %.0f s at %d readings/s, %d read (%.1f %% of one core)\n", l, t / hz, s, r, c, 100 * t / hz / s }'
  bench_stop
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "CPU, $rate readings a second for $seconds s:"
measure_cpu "without --trend" 0
without=$used
measure_cpu "with --trend" 0 --trend
echo "ratio with/without: $(ratio "$used" "$without")"
measure_cpu "full 1-minute trend" "$warm" --trend --trend-minutes 1
echo "ratio full trend/without: $(ratio "$used" "$without")"

((readings > 0)) || exit 0
echo
echo "Memory, $readings readings fed as fast as the program takes them, with --trend:"
bench_start_feeder start:1 "count:$readings"
bench_start_program --trend
bench_next_phase  # start
bench_next_phase || bench_fail "the feeder stopped early"
sleep 2  # the last readings drawn
end_rss=$(bench_rss_kib)
peak=$phase_rss_peak
((end_rss > peak)) && peak=$end_rss
awk -v r0="$phase_rss0" -v n="$phase_consumed" -v r1="$end_rss" -v p="$peak" -v s="$phase_seconds" \
  'BEGIN { printf "RSS at the start %d KiB, after %d readings %d KiB (%+d KiB), highest %d KiB; %.1f s, about %.0f readings/s\n", r0, n, r1, r1 - r0, p, s, n / (s > 0 ? s : 1) }'
bench_stop
