#!/usr/bin/env bash
# What `vevedo-cli record` costs over a network line: live_feeder plays the instrument on a
# pseudo-terminal, the real ser2net serves it raw on 127.0.0.1, and vevedo-cli records from
# tcp://127.0.0.1:PORT to /dev/null. The feeder sends 80 "Flow" readings a second (all a
# 9600-baud line carries), then 10 a second, then none; for each phase the program's processor
# time (utime + stime from /proc/PID/stat) and its resident memory are printed.
#
# Usage: bench/cli_tcp_cpu.sh [BUILD_DIR]        (default build/main)
#        LIVE_SECONDS=20 sets the length of each phase; CLI_LINE=pty records from the
#        pseudo-terminal directly instead, for comparison.
# Needs ser2net; the targets vevedo-cli, vevedo and live_feeder built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
source bench/lib.sh
seconds=${LIVE_SECONDS:-20}
build=${1:-build/main}
bench_setup cli_tcp_cpu.sh "$build"
cli=$build/cli/vevedo-cli
[[ -x $cli ]] || bench_fail "$cli is not built"
command -v ser2net >/dev/null || PATH=$PATH:/usr/sbin
command -v ser2net >/dev/null || bench_fail "ser2net is not installed"

server_pid=''
stop_server() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  bench_cleanup
}
trap stop_server EXIT

bench_start_feeder start:3 "80:$seconds" "10:$seconds" "idle:$seconds"
if [[ ${CLI_LINE:-tcp} == pty ]]; then
  device=$bench_ports/com1
else
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  cat >"$bench_work/ser2net.yaml" <<YAML
connection: &instrument
  accepter: tcp,127.0.0.1,$port
  connector: serialdev,$(readlink "$bench_ports/com1"),9600n81,local
YAML
  ser2net -n -c "$bench_work/ser2net.yaml" -P "$bench_work/ser2net.pid" >"$bench_work/ser2net.log" 2>&1 &
  server_pid=$!
  listening() { ss -ltn "sport = :$port" | grep -q LISTEN; }
  bench_until_ok 10 listening || bench_fail "ser2net did not listen"
  device=tcp://127.0.0.1:$port
fi
"$cli" record --device "$device" --output /dev/null 2>"$bench_work/cli.log" &
program_pid=$!
echo "$bench_name: vevedo-cli $program_pid records from $device" >&2

bench_phase_table
kill -0 "$program_pid" 2>/dev/null || bench_fail "vevedo-cli ended early: $(cat "$bench_work/cli.log")"
