#!/usr/bin/env bash
# Builds and runs every test, in the builds CMakePresets.json names, each with warnings as errors:
#   release   GCC -O3: every test, then the Debian package made from this same build, linted,
#             installed, started and removed again;
#   sanitize  clang with the address and undefined-behaviour sanitizers: every test again (and,
#             being clang, it holds clang's warnings too);
#   fuzz      the three libFuzzer targets alone (no Qt, nothing else), each run for its time.
# Before any of it, the source checks of tools/check-sources.sh.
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

step "release: build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
labelled build/release
step "release: tests"
ctest --preset release -j "$jobs"
step "release: package"
bash tools/package-check.sh build/release

step "sanitize: build"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
step "sanitize: tests"
ctest --preset sanitize -j "$jobs"

step "fuzz: build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
step "fuzz: run"
# One fuzzer on each core at once: each keeps its own time.
bash fuzz/run.sh build/fuzz 60 receive &
receive=$!
bash fuzz/run.sh build/fuzz 60 decoder || { wait "$receive"; exit 1; }
wait "$receive"
bash fuzz/run.sh build/fuzz 60 hub
step "done"
