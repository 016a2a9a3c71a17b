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
  lock_funclocal "$uri"
  "$nrw" run "${period[@]}" --db "$uri" -o "$scratch/report.txt" \
    --trace-sql "$scratch/trace.jsonl" 2>"$scratch/err.txt" &
  run=$!
  wait_for_nrw_lock_wait "$uri"
  "$pg_cluster" stop "$scratch/$mode" "$mode"
  status=0
  wait "$run" || status=$?
  wait "$locker" || true
  [ "$status" = 1 ] || fail "$mode: status $status, expected 1: $(cat "$scratch/err.txt")"
  grep -q "PostgreSQL" "$scratch/err.txt" || fail "$mode: unclear message: $(cat "$scratch/err.txt")"
  grep -Eq "terminating connection|a conexão com o servidor foi perdida" "$scratch/err.txt" ||
    fail "$mode: the message does not say the server went away: $(cat "$scratch/err.txt")"
  [ ! -e "$scratch/report.txt" ] || fail "$mode: a report file was left"
  [ ! -e "$scratch/trace.jsonl" ] || fail "$mode: a trace file was left"
  leftovers=$(find "$scratch" -maxdepth 1 -name '.report.txt*' -o -maxdepth 1 -name '.trace*')
  [ -z "$leftovers" ] || fail "$mode: temporary files left: $leftovers"
  echo "$mode shutdown: $(grep "^nrw:" "$scratch/err.txt")"
  [ "$(wc -l <"$scratch/err.txt")" -le 2 ] || fail "$mode: noise on standard error: $(cat "$scratch/err.txt")"
done
