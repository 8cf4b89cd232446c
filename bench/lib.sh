# shellcheck shell=bash
# shellcheck disable=SC2034  # bench_ticks and the phase_ figures are for the scripts that source it
# Shared by the measuring scripts (source it; it runs nothing by itself): the real program under
# Xvfb (no accessibility bus), started through its frame and start-up dialog as an operator starts
# it, against a pseudo-terminal that live_feeder plays, and the program's processor time and
# resident memory read from /proc over each of the feeder's phases.
#
#   bench_setup NAME BUILD_DIR     checks the build, makes a scratch folder, cleans up on exit
#   bench_start_xvfb               a virtual display of its own
#   bench_start_feeder PHASE...    live_feeder on Comm Port 1; the first phase must be start:S
#   bench_start_program OPTION...  the program, taken through Startup, Comm Port 1 and OK
#   bench_next_phase               waits for the end of the feeder's next phase (see below)
#   bench_phase_table              prints a row per phase: CPU, readings a second, memory
#   bench_stop                     ends the program and the feeder
#
# Needs Xvfb, xdpyinfo (x11-utils) and xdotool; the targets vevedo and live_feeder built.

export LC_ALL=C

bench_fail() {
  echo "$bench_name: $*" >&2
  exit 1
}

bench_setup() {  # NAME BUILD_DIR
  bench_name=$1
  bench_program=$2/app/vevedo
  bench_feeder=$2/bench/live_feeder
  local file
  for file in "$bench_program" "$bench_feeder"; do
    [[ -x $file ]] || bench_fail "$file is not built"
  done
  bench_work=$(mktemp -d)
  export XDG_CONFIG_HOME=$bench_work/config
  bench_ports=$XDG_CONFIG_HOME/vevedo/ports
  bench_xvfb='' feeder_pid='' program_pid=''
  bench_runs=0
  bench_ticks=$(getconf CLK_TCK)
  trap bench_cleanup EXIT
}

bench_stop() {
  local pid
  for pid in $program_pid $feeder_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  program_pid='' feeder_pid=''
  exec 3<&-
}

bench_cleanup() {
  bench_stop
  if [[ -n $bench_xvfb ]]; then
    kill "$bench_xvfb" 2>/dev/null || true
    wait "$bench_xvfb" 2>/dev/null || true
  fi
  rm -rf "$bench_work"
}

# Polls a command until it succeeds, for at most $1 seconds.
bench_until_ok() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

bench_start_xvfb() {
  local number display=
  for number in $(shuf -i 150-250 -n 20); do
    [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
    display=:$number
    break
  done
  [[ -n $display ]] || bench_fail "no free display number"
  Xvfb "$display" -noreset -screen 0 1280x1024x24 >"$bench_work/xvfb.log" 2>&1 &
  bench_xvfb=$!
  bench_until_ok 20 xdpyinfo -display "$display" || bench_fail "Xvfb did not start"
  export DISPLAY=$display QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 QT_ACCESSIBILITY=0
}

# The feeder's lines come on file descriptor 3.
bench_start_feeder() {  # PHASE...
  bench_runs=$((bench_runs + 1))
  local fifo=$bench_work/feeder$bench_runs.out
  mkfifo "$fifo"
  "$bench_feeder" --ports-dir "$bench_ports" --port 1 "$@" >"$fifo" &
  feeder_pid=$!
  exec 3<"$fifo"
  read -r -u 3 _  # "begin start": the port is published
  bench_until_ok 10 test -L "$bench_ports/com1" || bench_fail "the feeder published no port"
}

bench_window_named() { xdotool search --onlyvisible --name "^$1\$" | head -n 1 | grep .; }

# The operator's way in: "Startup" on the frame's menu bar, "Comm Port 1" from the dialog's list,
# OK. Without a window manager the windows stand where the program puts them.
bench_start_program() {  # OPTION...
  "$bench_program" "$@" >"$bench_work/program$bench_runs.log" 2>&1 &
  program_pid=$!
  bench_until_ok 30 bench_window_named 'Zirirav Instruments.*' || bench_fail "no frame"
  local frame dialog tpp=15
  frame=$(bench_window_named 'Zirirav Instruments.*')
  xdotool mousemove --window "$frame" 20 10 click 1
  bench_until_ok 10 bench_window_named Startup || bench_fail "no start-up dialog"
  dialog=$(bench_window_named Startup)
  # The list's arrow at the right end of the port box (360, 720, 1935 x 315 twips), then its first
  # entry just below the box, then OK.
  xdotool mousemove --window "$dialog" $(((360 + 1935) / tpp - 6)) $(((720 + 157) / tpp)) click 1
  sleep 0.5
  xdotool mousemove --window "$dialog" $((360 / tpp + 30)) $(((720 + 315) / tpp + 8)) click 1
  sleep 0.5
  xdotool mousemove --window "$dialog" $(((2040 + 600) / tpp)) $(((2160 + 247) / tpp)) click 1
  bench_until_ok 20 bench_window_named 'Vevedo   Ver.*' || bench_fail "the main window did not come up"
  # For a profiler to attach to: perf record -g -p PID.
  echo "$bench_name: program $program_pid is up" >&2
}

# The program's user + system time in clock ticks (the name in /proc/PID/stat may hold spaces).
bench_cpu_ticks() {
  local stat rest
  read -r stat <"/proc/$program_pid/stat" || bench_fail "the program ended early"
  rest=${stat##*) }
  # shellcheck disable=SC2086
  set -- $rest
  echo $((${12} + ${13}))
}

bench_rss_kib() {
  awk '/^VmRSS:/ {print $2}' "/proc/$program_pid/status" 2>/dev/null ||
    bench_fail "the program ended early"
}

# Reads the feeder's lines up to the end of its next phase and sets, for that phase: phase_name,
# phase_seconds, phase_written, phase_consumed (readings the program read), phase_ticks (the
# program's processor time), phase_rss0 and phase_rss1 (resident memory at its start and end, KiB)
# and phase_rss_peak (the most, sampled every second). For the start phase only the name. False
# once the feeder has no more phases.
bench_next_phase() {
  local word name rest start_ticks=0 now
  while :; do
    if read -r -t 1 -u 3 word name rest; then
      case $word in
        begin)
          start_ticks=$(bench_cpu_ticks)
          phase_rss0=$(bench_rss_kib)
          phase_rss_peak=$phase_rss0
          ;;
        end)
          phase_name=$name
          [[ $name == start ]] && return 0
          phase_ticks=$(($(bench_cpu_ticks) - start_ticks))
          phase_rss1=$(bench_rss_kib)
          ((phase_rss1 > phase_rss_peak)) && phase_rss_peak=$phase_rss1
          phase_written=$(sed -E 's/.*written=([0-9]+).*/\1/' <<<"$rest")
          phase_consumed=$(sed -E 's/.*consumed=([0-9]+).*/\1/' <<<"$rest")
          phase_seconds=$(sed -E 's/.*seconds=([0-9.]+).*/\1/' <<<"$rest")
          return 0
          ;;
      esac
    elif (($? > 128)); then  # a second without a line
      [[ -n ${phase_rss_peak:-} && -n $program_pid ]] || continue
      now=$(bench_rss_kib)
      ((now > phase_rss_peak)) && phase_rss_peak=$now
    else
      return 1
    fi
  done
}

# One row for every phase after the start: its length, the program's share of one core, the
# readings it read a second, and its resident memory at the phase's start and end.
bench_phase_table() {
  printf '%-8s %9s %12s %12s %10s %10s\n' phase seconds "cpu %core" "readings/s" "RSS0 KiB" \
    "RSS1 KiB"
  while bench_next_phase; do
    [[ $phase_name == start ]] && continue
    awk -v n="$phase_name" -v s="$phase_seconds" -v t="$phase_ticks" -v hz="$bench_ticks" \
      -v c="$phase_consumed" -v r0="$phase_rss0" -v r1="$phase_rss1" \
      'BEGIN { printf "%-8s %9.2f %12.2f %12.0f %10d %10d\n", n, s, 100 * t / hz / s, c / s, r0, r1 }'
  done
}
