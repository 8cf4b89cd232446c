#!/usr/bin/env bash
# Builds and runs every test, in the builds CMakePresets.json names, each with warnings as errors:
#   release   GCC -O3: every test, then the Debian package made from this same build, linted,
#             installed, started and removed again;
#   sanitize  clang with the address and undefined-behaviour sanitizers: every test again (and,
#             being clang, it holds clang's warnings too);
#   fuzz      the libFuzzer targets alone (no Qt, nothing else), each run for its time.
# Before any of it, the source checks of tools/check-sources.sh.
#
# Tests mostly wait (on timers, pseudo-terminals, dpkg), so each build runs beside the step before
# it: the sanitizer build while the Release tests and the package check run, the fuzzers while the
# sanitizer tests run. The suite is written to pass on a busy machine.
#
# Usage: tools/test.sh [--quick]
#   --quick: the dev build's unit tests only (what `ctest -L unit` runs), in seconds once built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
started=$SECONDS
step() { printf '\n== %s (%d s so far)\n' "$*" $((SECONDS - started)); }

bash tools/check-sources.sh

# Every test carries a label (unit, pty, gui or slow), or the tiers would silently miss it.
labelled() {
  local unlabelled
  unlabelled=$(ctest --test-dir "$1" -N -LE '.' | sed -n 's/^ *Test *#[0-9]*: //p')
  if [[ -n "$unlabelled" ]]; then
    printf 'test.sh: tests without a label (unit, pty, gui or slow):\n%s\n' "$unlabelled" >&2
    return 1
  fi
}

if [[ "${1:-}" == "--quick" ]]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j "$jobs" --target vevedo_unit_tests
  ctest --preset dev -L unit -j "$jobs"
  exit 0
fi

# A step run in the background, its output kept in a log that is shown when it fails; its
# process id in $started_pid.
background() {
  local log=$1
  shift
  mkdir -p build
  ("$@") >"build/$log.log" 2>&1 &
  started_pid=$!
}
# A failing step ends the script; what still runs in the background ends with it.
stop_background() {
  local pid
  for pid in $(jobs -p); do
    pkill -TERM -P "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
}
trap stop_background EXIT
finish() {
  local pid=$1 log=$2
  if ! wait "$pid"; then
    cat "build/$log.log"
    echo "test.sh: $log failed" >&2
    exit 1
  fi
  tail -n 3 "build/$log.log"
}
build_sanitize() { cmake --preset sanitize >/dev/null && cmake --build --preset sanitize -j "$jobs"; }
fuzz() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  # Two lanes, one on each core, each running its fuzzers in turn for their time: the receive
  # path and the Telnet codec, the protocol's decoder and the hub.
  lane() {
    local fuzzer
    for fuzzer in "$@"; do bash fuzz/run.sh build/fuzz "${fuzzer##*:}" "${fuzzer%%:*}" || return; done
  }
  local status=0
  lane receive:60 telnet:20 &
  local first=$!
  lane decoder:30 hub:50 || status=$?
  wait "$first" || status=$?
  return "$status"
}

step "release: build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
labelled build/release

step "release: tests and package, sanitize: build beside them"
background sanitize-build build_sanitize
sanitize=$started_pid
ctest --preset release -j "$jobs"
bash tools/package-check.sh build/release
step "sanitize: build finishing"
finish "$sanitize" sanitize-build

step "sanitize: tests, fuzz: build and run beside them"
background fuzz fuzz
fuzzing=$started_pid
ctest --preset sanitize -j "$jobs"
step "fuzz: finishing"
finish "$fuzzing" fuzz
step "done"
