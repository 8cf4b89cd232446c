#!/usr/bin/env bash
# Runs a fuzzer for a while: run.sh BUILD_DIR SECONDS [receive|decoder|telnet|hub]  (receive by default)
# BUILD_DIR is configured with clang, -DVEVEDO_FUZZ=ON (and -DVEVEDO_SANITIZE=ON). The seeds in
# fuzz/corpus are copied into a working corpus in BUILD_DIR, so the repository stays untouched.
# Exits non-zero when the fuzzer finds a crash, a hang or a broken invariant.
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: $0 BUILD_DIR SECONDS [receive|decoder|telnet|hub]" >&2
  exit 2
fi
build_dir=$(realpath "$1")
seconds=$2
target=vevedo_fuzz_${3:-receive}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

ninja -j1 -C "$build_dir" "$target"
fuzzer="$build_dir/fuzz/$target"
work="$build_dir/fuzz-work/$target"
mkdir -p "$work/corpus" "$work/artifacts"
cp -n "$here"/corpus/* "$work/corpus/" 2>/dev/null || true

log="$work/last-run.log"
status=0
"$fuzzer" "$work/corpus" \
  -max_total_time="$seconds" \
  -max_len=4096 \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" >"$log" 2>&1 || status=$?
grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|ERROR|SUMMARY|Test unit written" "$log" || true
if [[ $status -ne 0 ]]; then
  echo "fuzzing found a fault (exit $status); see $work/artifacts and $log" >&2
fi
exit "$status"
