#!/usr/bin/env bash
# Builds nrw, makes the bundled demo payroll database (once) and prints the report for the
# twelve months of 2025 at the grouping level given as the first argument (default 1).
# Further arguments go to `nrw run` as they are (e.g. --locale en-US, --format jsonl).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh release >/dev/null
mkdir -p demo
[ -f demo/payroll.db ] || build/bin/nrw demo-db -o demo/payroll.db

level=${1:-1}
shift || true
exec build/bin/nrw run --db demo/payroll.db \
  -p pQuebra="$level" -p pDataInicial=01/01/2025 -p pDataFinal=31/12/2025 "$@"
