#!/usr/bin/env bash
# Statements side by side on PostgreSQL read sessions (--jobs 8) against one statement at a
# time (--jobs 1): the same report and the same trace, byte for byte but for the trace's
# times and connections, at levels 1, 2 and 3 and for each criterion of the report.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

own_database nrw_parallel
"$nrw" demo-db --db "$uri" --employees 300 --companies 3 --seed 5 --from 2024-01 --to 2025-12

# A trace without what depends on the machine: how long each statement took and where.
without_times() {
  python3 -c 'import json, sys
for line in sys.stdin:
    statement = json.loads(line)
    for field in ("wait_ms", "run_ms", "connection"):
        statement.pop(field, None)
    print(json.dumps(statement, ensure_ascii=False))' <"$1"
}

compared=0
for criterion in 1 2; do
  for level in 1 2 3; do
    for jobs in 1 8; do
      "$nrw" run --db "$uri" --jobs $jobs --format jsonl -p pQuebra=$level -p pCriterio=$criterion \
        "${period[@]}" -o "$scratch/report-$jobs.jsonl" --trace-sql "$scratch/trace-$jobs.jsonl"
    done
    grep -q '"section":' "$scratch/report-1.jsonl" || fail "level $level criterion $criterion: no sections"
    cmp -s "$scratch/report-1.jsonl" "$scratch/report-8.jsonl" ||
      { diff "$scratch/report-1.jsonl" "$scratch/report-8.jsonl" | head -20 >&2;
        fail "level $level criterion $criterion: the reports differ"; }
    cmp -s <(without_times "$scratch/trace-1.jsonl") <(without_times "$scratch/trace-8.jsonl") ||
      fail "level $level criterion $criterion: the traces differ"
    compared=$((compared + 1))
  done
done
echo "$compared runs equal with --jobs 8 and --jobs 1"
