#!/usr/bin/env bash
# Builds the project twice (plain and with address + undefined behaviour sanitizers) and
# runs the whole test suite in each build, failing on the first red run.
set -euo pipefail
cd "$(dirname "$0")/.."

if command -v clang-format >/dev/null; then
  unformatted=$(git ls-files '*.h' '*.cpp' | xargs -r clang-format --dry-run 2>&1 | grep -c warning || true)
  if [ "$unformatted" != "0" ]; then
    echo "clang-format: files need formatting:" >&2
    git ls-files '*.h' '*.cpp' | xargs -r clang-format --dry-run 2>&1 | grep warning | cut -d: -f1 | sort -u >&2
    exit 1
  fi
fi

for flavour in release asan; do
  scripts/build.sh "$flavour"
  dir=build; [ "$flavour" = asan ] && dir=build-asan
  echo "== tests ($flavour)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
done

# ---- Fuzzing (its own step): every libFuzzer target for a bounded time under address and
# undefined-behaviour sanitizers, NRW_FUZZ_SECONDS each (default 30; five targets, 2.5 min).
run_fuzz_targets() {
  local seconds=${NRW_FUZZ_SECONDS:-30}
  for target in filter date_text number_mask report_definition parameter_entry; do
    scripts/fuzz.sh "$target" "$seconds"
  done
}
echo "== fuzzing"
run_fuzz_targets
