#!/usr/bin/env bash
# The same demo payroll on SQLite and on PostgreSQL gives the same report: `nrw run
# --format jsonl` compared byte for byte at levels 1, 2 and 3, with and without filters, for
# each criterion of the report (pCriterio) when the form has that item.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

demo=(--employees 300 --companies 3 --seed 7 --from 2024-01 --to 2025-12)
"$nrw" demo-db -o "$scratch/demo.db" "${demo[@]}"
own_database nrw_engines
"$nrw" demo-db --db "$uri" "${demo[@]}"

filters=(
  ""
  "-p pCodigoEmpresa=1;3"
  "-p pCodigoEmpresa=1 -p pCodigoEstab=1-2 -p pClassifOrgan=01.01*"
  "-p pCodigoEmpresa=2 -p pClassifOrgan=01..02"
)
criteria=("")
if "$nrw" form | grep -q pCriterio; then
  criteria=("-p pCriterio=1" "-p pCriterio=2")
fi
compared=0
for criterion in "${criteria[@]}"; do
  for level in 1 2 3; do
    for filter in "${filters[@]}"; do
      # shellcheck disable=SC2206  # each filter and criterion is several words
      args=(run --format jsonl -p "pQuebra=$level" "${period[@]}" $criterion $filter)
      "$nrw" "${args[@]}" --db "$scratch/demo.db" -o "$scratch/sqlite.jsonl"
      "$nrw" "${args[@]}" --db "$uri" -o "$scratch/pg.jsonl"
      [ -s "$scratch/sqlite.jsonl" ] || fail "level $level $filter: empty report"
      grep -q '"section":' "$scratch/sqlite.jsonl" || fail "level $level $filter: no sections"
      cmp -s "$scratch/sqlite.jsonl" "$scratch/pg.jsonl" ||
        { diff "$scratch/sqlite.jsonl" "$scratch/pg.jsonl" | head -20 >&2;
          fail "level $level $criterion, filters '$filter': the engines differ"; }
      # A filter must narrow the report, or it was not applied at all.
      lines=$(wc -l <"$scratch/sqlite.jsonl")
      if [ -z "$filter" ]; then
        whole=$lines
      elif [ "$lines" -ge "$whole" ]; then
        fail "level $level $criterion, filters '$filter': the report is not narrower than without them"
      fi
      compared=$((compared + 1))
    done
  done
done
# The trace records the statements as sent: numbered parameters with the values bound (the
# first is the headcount's, at the close of the month before the period).
"$nrw" run "${period[@]}" --db "$uri" -o "$scratch/pg.txt" --trace-sql "$scratch/trace.jsonl"
# shellcheck disable=SC2016  # a literal $1
grep -q '"params":{"\$1":"2024-12-31 23:59:59.999"}' "$scratch/trace.jsonl" ||
  fail "no \$1 value in the trace"
grep -q ':pData' "$scratch/trace.jsonl" && fail "the trace holds a :name the server never saw"
echo "$compared reports equal on both engines (criteria: ${criteria[*]:-the form has none})"
