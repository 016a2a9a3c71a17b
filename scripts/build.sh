#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh [release|asan]   (default: release)
# Build trees: build/ (release) and build-asan/ (address + undefined behaviour sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
case "$flavour" in
  release) dir=build; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    dir=build-asan; extra=(-DCMAKE_BUILD_TYPE=Debug -DNRW_SANITIZE=ON) ;;
  *) echo "unknown flavour: $flavour (release|asan)" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -DNRW_WERROR=ON "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
