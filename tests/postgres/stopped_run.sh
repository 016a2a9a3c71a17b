#!/usr/bin/env bash
# SIGTERM to a run waiting inside a PostgreSQL statement: the interrupt cancels the
# statement on the server, the run ends at once with status 143 and leaves no report and no
# trace file. The run is held inside its statements (on its read sessions too) by a lock
# another session keeps.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

own_database nrw_stop
"$nrw" demo-db --db "$uri" --employees 40 --companies 1 --from 2025-01 --to 2025-12
lock_funclocal "$uri"

"$nrw" run "${period[@]}" --db "$uri" -o "$scratch/report.txt" \
  --trace-sql "$scratch/trace.jsonl" 2>"$scratch/err.txt" &
run=$!
wait_for_nrw_lock_wait "$uri"
kill -TERM "$run"
# Bounded: the lock is held for a minute; a run that only stops after it would fail here.
for _ in $(seq 1 100); do
  kill -0 "$run" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$run" 2>/dev/null && fail "the run did not stop within 10 s of SIGTERM"
status=0
wait "$run" || status=$?
kill "$locker" 2>/dev/null || true
[ "$status" = 143 ] || fail "status $status, expected 143: $(cat "$scratch/err.txt")"
[ ! -e "$scratch/report.txt" ] || fail "a report file was left"
[ ! -e "$scratch/trace.jsonl" ] || fail "a trace file was left"
# The server ends the session as soon as the client has gone (bounded wait).
for _ in $(seq 1 50); do
  sessions=$(psql "$uri" -Atc "select count(*) from pg_stat_activity
                               where application_name = 'nrw' and datname = current_database()")
  [ "$sessions" = 0 ] && break
  sleep 0.1
done
[ "$sessions" = 0 ] || fail "the run's session is still on the server"
echo "SIGTERM mid-statement: status 143; $(head -1 "$scratch/err.txt")"
