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
  dir=build; labels=()
  # The slow end-to-end tests (real readers, browsers, servers) run in the release build.
  [ "$flavour" = asan ] && dir=build-asan && labels=(-LE e2e)
  echo "== tests ($flavour)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "${labels[@]}"
done
