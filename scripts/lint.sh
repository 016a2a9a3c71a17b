#!/usr/bin/env bash
# Lints the project's own sources: shellcheck on every shell script of the tree, then
# clang-tidy (checks in .clang-tidy) on every source file of the release build's compile
# database, in parallel, leaving out generated files and build trees. Fails on any finding.
#   scripts/lint.sh          (configures build/ first when it has no compile database)
# NRW_JOBS sets the parallel clang-tidy processes (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/require.sh git shellcheck clang-tidy-22 run-clang-tidy-22 cmake

echo "== shellcheck"
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck --external-sources "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"

echo "== clang-tidy"
[ -f build/compile_commands.json ] || cmake --preset release >/dev/null
# Only files of the tree that git knows, so nothing generated into build/ is linted.
mapfile -t sources < <(git ls-files '*.cpp' | grep -xFf <(sed -n 's|^ *"file": "'"$PWD"'/\(.*\)",\{0,1\}$|\1|p' build/compile_commands.json))
jobs=${NRW_JOBS:-$(nproc)}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# -Wno-unknown-warning-option: the database holds GCC's flags (-Wno-restrict).
# -Wno-deprecated-declarations: libstdc++ 12's std::stable_sort calls get_temporary_buffer,
# which clang deprecates; GCC's own warning still covers the project's code.
if ! run-clang-tidy-22 -p build -j "$jobs" -quiet -use-color=false \
    -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-deprecated-declarations \
    "${sources[@]/#/$PWD/}" >"$log" 2>&1; then
  grep -E -A3 "(warning|error): " "$log" >&2 || cat "$log" >&2
  echo "clang-tidy: findings above (checks in .clang-tidy)" >&2
  exit 1
fi
echo "clang-tidy: ${#sources[@]} files clean"
