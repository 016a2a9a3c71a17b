#!/usr/bin/env bash
# The report reads from a hot standby (a streaming replica made with pg_basebackup -R)
# exactly what it reads from the primary: its one read-only transaction is all it needs.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

primary=$(start_cluster primary)
"$nrw" demo-db --db "$primary" --employees 120 --companies 2 --seed 3 --from 2024-07 --to 2025-12
standby=$(start_cluster standby primary)

[ "$(psql "$standby" -Atc 'select pg_is_in_recovery()')" = t ] || fail "the standby is not a standby"
# Wait (bounded) until the standby has replayed everything the primary wrote.
target=$(psql "$primary" -Atc 'select pg_current_wal_lsn()')
for _ in $(seq 1 300); do
  caught=$(psql "$standby" -Atc "select pg_last_wal_replay_lsn() >= '$target'::pg_lsn")
  [ "$caught" = t ] && break
  sleep 0.1
done
[ "$caught" = t ] || fail "the standby did not catch up within 30 s"

args=(run --format jsonl -p pQuebra=3 "${period[@]}")
"$nrw" "${args[@]}" --db "$primary" -o "$scratch/primary.jsonl"
# A standby exports no snapshot for read sessions to share: with --jobs the run reads alone.
"$nrw" "${args[@]}" --db "$standby" --jobs 4 -o "$scratch/standby.jsonl" --trace-sql "$scratch/trace.jsonl"
grep -q '"section":' "$scratch/primary.jsonl" || fail "no report from the primary"
cmp "$scratch/primary.jsonl" "$scratch/standby.jsonl" || fail "the standby's report differs"
[ -s "$scratch/trace.jsonl" ] || fail "no statements traced on the standby"
echo "standby report equal to the primary's ($(wc -l <"$scratch/primary.jsonl") sections)"
