#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time under address and undefined-behaviour
# sanitizers, starting from its seed inputs in fuzz/corpus/TARGET/ (left unchanged: new
# inputs go to a scratch folder). The targets are programs of the sanitizer build
# (build-asan/, clang): it is configured and the target brought up to date first.
#   scripts/fuzz.sh TARGET SECONDS     TARGET: filter date_text number_mask
#                                              report_definition parameter_entry
# Prints the executions run; a finding leaves its input in build-asan/artifacts/ and ends
# with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2
  exit 2
fi
target=$1 seconds=$2
[ -d "fuzz/corpus/$target" ] || { echo "unknown fuzz target: $target" >&2; exit 2; }

scripts/require.sh clang++ cmake
jobs=${NRW_JOBS:-4}
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target "fuzz_$target" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-asan/artifacts
log="$scratch/log"
status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "build-asan/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="build-asan/artifacts/$target-" \
  "$scratch" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log" >&2
  echo "fuzz $target: FAILED after ${executions:-?} executions" >&2
  exit "$status"
fi
echo "fuzz $target: ${executions:-?} executions in ${seconds} s, nothing found"
