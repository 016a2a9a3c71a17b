#!/usr/bin/env bash
# Configures and builds one flavour of the project through its CMake preset.
#   scripts/build.sh [release|asan|tsan|debug]   (default: release)
# Build trees: build/ (release), build-asan/ (address + undefined behaviour sanitizers, with
# clang, and the fuzz targets), build-tsan/ (thread sanitizer), build-debug/. NRW_JOBS sets
# the parallel jobs (default: the processors, at most 4).
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
case "$flavour" in
  release|asan|tsan|debug) ;;
  *) echo "unknown flavour: $flavour (release|asan|tsan|debug)" >&2; exit 2 ;;
esac

scripts/require.sh cmake g++ make pkg-config help2man msgfmt
# The sanitizer build is clang's, for its libFuzzer targets beside the tests.
if [ "$flavour" = asan ]; then
  scripts/require.sh clang++
fi
cpus=$(nproc)
jobs=${NRW_JOBS:-$(( cpus < 4 ? cpus : 4 ))}
cmake --preset "$flavour" >/dev/null
cmake --build --preset "$flavour" -j "$jobs"
