#!/usr/bin/env bash
# Builds and runs every test: the normal build; a Release build with GCC and a RelWithDebInfo
# build with clang (built only, to hold both compilers warning-free); the Debian package from the
# Release build, installed, started and removed again; the same tests under the address and
# undefined-behaviour sanitizers; and the three fuzzers (the receive path, the protocol's decoder,
# the Telnet end of an RFC 2217 line).
# Every build treats warnings as errors.
# Usage: tools/test.sh [--quick]   (--quick: the normal build only)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEVEDO_WERROR=ON >/dev/null
cmake --build build/main -j "$jobs"
ctest --test-dir build/main --output-on-failure -j "$jobs" --timeout 300

[[ "${1:-}" == "--quick" ]] && exit 0

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVEDO_WERROR=ON \
  -DVEVEDO_BENCH=OFF >/dev/null
cmake --build build/release -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEVEDO_WERROR=ON -DVEVEDO_BENCH=OFF >/dev/null
cmake --build build/clang -j "$jobs"

bash tools/package-check.sh build/release

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEVEDO_SANITIZE=ON \
  -DVEVEDO_WERROR=ON -DVEVEDO_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" --timeout 600

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEVEDO_FUZZ=ON -DVEVEDO_SANITIZE=ON -DVEVEDO_QT=OFF -DVEVEDO_BENCH=OFF -DVEVEDO_WERROR=ON \
  >/dev/null
cmake --build build/fuzz -j "$jobs" --target vevedo_fuzz_receive vevedo_fuzz_decoder \
  vevedo_fuzz_telnet
bash fuzz/run.sh build/fuzz 60 receive
bash fuzz/run.sh build/fuzz 30 decoder
bash fuzz/run.sh build/fuzz 30 telnet
