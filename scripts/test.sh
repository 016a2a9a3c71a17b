#!/usr/bin/env bash
# Checks the formatting, then builds the project three times (release, address + undefined
# behaviour sanitizers, thread sanitizer) and runs the test suite in each build, failing on
# the first red run. Tests labelled e2e (browsers, packaging, readers) run in the release
# build only; the test presets of the sanitizer builds leave them out. Then the linters
# (scripts/lint.sh), the fuzzers and the PostgreSQL tests, each a step of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/require.sh git clang-format

echo "== formatting"
unformatted=$(git ls-files '*.h' '*.cpp' | xargs -r clang-format --dry-run 2>&1 | grep -c warning || true)
if [ "$unformatted" != "0" ]; then
  echo "clang-format: files need formatting:" >&2
  git ls-files '*.h' '*.cpp' | xargs -r clang-format --dry-run 2>&1 | grep warning | cut -d: -f1 | sort -u >&2
  exit 1
fi

cpus=$(nproc)
jobs=${NRW_JOBS:-$(( cpus < 4 ? cpus : 4 ))}
# Twice as many tests at once as build jobs: many of them wait on processes, browsers,
# sockets and timers (on 2 cores, release 112 s against 151, tsan 216 against 262).
test_jobs=$(( jobs * 2 ))
for flavour in release asan tsan; do
  echo "== build ($flavour)"
  NRW_JOBS=$jobs scripts/build.sh "$flavour"
  echo "== tests ($flavour)"
  ctest --preset "$flavour" -j "$test_jobs"
done

# ---- Linting (its own step): shellcheck and clang-tidy on the release build's compile
# database, as many files at once as the builds' jobs.
echo "== lint"
NRW_JOBS=$jobs scripts/lint.sh

# ---- Fuzzing (its own step): every libFuzzer target for a bounded time under address and
# undefined-behaviour sanitizers, NRW_FUZZ_SECONDS each (default 30; five targets, 2.5 min).
# The targets are programs of the asan build above, so nothing is built here.
run_fuzz_targets() {
  local seconds=${NRW_FUZZ_SECONDS:-30}
  for target in filter date_text number_mask report_definition parameter_entry; do
    scripts/fuzz.sh "$target" "$seconds"
  done
}
echo "== fuzzing"
run_fuzz_targets

# ---- PostgreSQL (its own step): the PostgreSQL tests (end-to-end, release build only)
# against a private cluster that scripts/with-postgres.sh starts in a temporary folder and
# removes afterwards; outside it they are skipped.
echo "== tests (PostgreSQL, release)"
scripts/with-postgres.sh ctest --test-dir build -R "^(postgres_|Pg[A-Za-z]*Test\.)" --output-on-failure -j 2
