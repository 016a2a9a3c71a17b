#!/usr/bin/env bash
# A server that stops during a run (fast shutdown, and an immediate one, as after a crash)
# fails the run: status 1, a message naming the server's end, no report and no trace file.
# The run is held inside its statement by a lock another session keeps on a table the
# statement reads, so the stop always lands mid-statement.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

for mode in fast immediate; do
  uri=$(start_cluster "$mode")
  "$nrw" demo-db --db "$uri" --employees 40 --companies 1 --from 2025-01 --to 2025-12
  psql "$uri" -q -c 'begin' -c 'lock table FuncLocal in access exclusive mode' \
    -c 'select pg_sleep(120)' >/dev/null 2>&1 &
  locker=$!
  locked=0
  for _ in $(seq 1 200); do
    locked=$(psql "$uri" -Atc "select count(*) from pg_locks
                               where mode = 'AccessExclusiveLock' and granted
                                 and relation = 'funclocal'::regclass")
    [ "$locked" = 1 ] && break
    sleep 0.1
  done
  [ "$locked" = 1 ] || fail "$mode: the table was never locked"
  "$nrw" run "${period[@]}" --db "$uri" -o "$scratch/report.txt" \
    --trace-sql "$scratch/trace.jsonl" 2>"$scratch/err.txt" &
  run=$!
  waiting=0
  for _ in $(seq 1 200); do
    waiting=$(psql "$uri" -Atc "select count(*) from pg_stat_activity
                                where application_name = 'nrw' and wait_event_type = 'Lock'")
    [ "${waiting:-0}" -ge 1 ] && break
    sleep 0.1
  done
  [ "${waiting:-0}" -ge 1 ] || fail "$mode: the run never waited inside its statement"
  "$pg_cluster" stop "$scratch/$mode" "$mode"
  status=0
  wait "$run" || status=$?
  wait "$locker" || true
  [ "$status" = 1 ] || fail "$mode: status $status, expected 1: $(cat "$scratch/err.txt")"
  grep -q "PostgreSQL" "$scratch/err.txt" || fail "$mode: unclear message: $(cat "$scratch/err.txt")"
  grep -Eq "terminating connection|connection to the server was lost" "$scratch/err.txt" ||
    fail "$mode: the message does not say the server went away: $(cat "$scratch/err.txt")"
  [ ! -e "$scratch/report.txt" ] || fail "$mode: a report file was left"
  [ ! -e "$scratch/trace.jsonl" ] || fail "$mode: a trace file was left"
  leftovers=$(find "$scratch" -maxdepth 1 -name '.report.txt*' -o -maxdepth 1 -name '.trace*')
  [ -z "$leftovers" ] || fail "$mode: temporary files left: $leftovers"
  echo "$mode shutdown: $(grep "^nrw:" "$scratch/err.txt")"
  [ "$(wc -l <"$scratch/err.txt")" -le 2 ] || fail "$mode: noise on standard error: $(cat "$scratch/err.txt")"
done
