#!/usr/bin/env bash
# Stopping `nrw demo-db --db postgresql://... --force` while it replaces a payroll: held at
# three points (writing the rows, building the keys, swapping the tables in while a report
# reads the old ones), a SIGTERM or SIGINT ends it with 143 or 130, the old payroll exactly as
# it was, nothing of the load left, no session left. A second load is refused while one
# runs. A load killed outright leaves its tables, which the next load drops. The loads run
# as a role that is not a superuser.
#
# The holds: the test keeps an advisory lock, and event triggers make the load's sessions
# wait for it at the first row of CalculoEvento or after the index of its primary key; the
# swap waits for a reader's lock on Empresa. Each stop is sent once the load is seen
# waiting there.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

own_database nrw_stopload "loader_$$"
demo=(--employees 400 --companies 2 --from 2024-07 --to 2025-06)

"$nrw" demo-db --db "$uri" "${demo[@]}" --seed 1
tables=(Empresa ESTAB Organograma TipoContrato Funcionario FuncLocal PeriodoCalculo FuncPerCalculo
        Evento CalculoEvento ReciboFerias FeriasEvento Situacao Afastamento)
# Every row of every payroll table, summed up.
fingerprint() {
  for t in "${tables[@]}"; do
    psql "$admin" -Atc "select '$t', count(*), coalesce(sum(hashtext(t::text)::bigint), 0) from $t t"
  done
}
before=$(fingerprint)

psql "$admin" -q <<'SQL'
create function hold_row() returns trigger language plpgsql as $$
begin perform pg_advisory_xact_lock_shared(4242); return new; end $$;
create function hold_rows_of_new_table() returns event_trigger language plpgsql security definer as $$
declare c record;
begin
  for c in select * from pg_event_trigger_ddl_commands() loop
    if c.object_identity = 'public.nrw_load_calculoevento' then
      execute 'create trigger hold before insert on public.nrw_load_calculoevento
               for each row execute function hold_row()';
    end if;
  end loop;
end $$;
create function hold_after_key_index() returns event_trigger language plpgsql as $$
declare c record;
begin
  for c in select * from pg_event_trigger_ddl_commands() loop
    if c.object_identity = 'public.nrw_load_calculoevento_pkey' then
      perform pg_advisory_xact_lock_shared(4242);
    end if;
  end loop;
end $$;
SQL

# The test's own sessions that hold locks go by this name; ending them ends their locks
# (a session asleep on the server outlives its psql).
holders=()
stop_holders() {
  for p in "${holders[@]}"; do kill "$p" 2>/dev/null || true; done
  holders=()
  psql "$admin" -Atqc "select pg_terminate_backend(pid) from pg_stat_activity
                       where application_name = 'nrw-test-hold' and pid <> pg_backend_pid()" >/dev/null
  wait_none "the test's holding sessions" \
    "select count(*) from pg_stat_activity where application_name = 'nrw-test-hold'
     and pid <> pg_backend_pid()"
}
trap 'stop_holders; cleanup' EXIT

# Holds the advisory lock the triggers wait for, until stop_holders.
hold_lock() {
  PGAPPNAME=nrw-test-hold psql "$admin" -q -c 'select pg_advisory_lock(4242)' \
    -c 'select pg_sleep(300)' >/dev/null 2>&1 &
  holders+=($!)
  wait_for "the test's advisory lock" \
    "select count(*) from pg_locks where locktype = 'advisory' and objid = 4242 and granted"
}

# Waits (at most 60 s) until the query counts at least one row.
wait_for() {
  local what=$1 query=$2 count=0
  for _ in $(seq 1 600); do
    count=$(PGAPPNAME=nrw-test psql "$admin" -Atc "$query")
    [ "${count:-0}" -ge 1 ] && return 0
    sleep 0.1
  done
  fail "never reached: $what"
}

# Waits (at most 60 s) until the query counts none.
wait_none() {
  local what=$1 query=$2 count=1
  for _ in $(seq 1 600); do
    count=$(PGAPPNAME=nrw-test psql "$admin" -Atc "$query")
    [ "${count:-1}" = 0 ] && return 0
    sleep 0.1
  done
  fail "still there after 60 s: $what"
}

# The load's sessions.
load_sessions="select count(*) from pg_stat_activity where application_name = 'nrw demo-db'
               and datname = current_database()"

# The load's sessions waiting at a point: $1 the wait event, $2 the start of the statement.
load_waiting() {
  echo "select count(*) from pg_stat_activity where application_name = 'nrw demo-db'
        and datname = current_database() and wait_event = '$1' and query like '$2%'"
}

# Sends $2 to the load $1 and checks it ends within 10 s with status $3, leaving the old
# payroll, no load table and no session behind.
stop_and_check() {
  local load=$1 signal=$2 expected=$3 where=$4 status=0
  kill "-$signal" "$load"
  for _ in $(seq 1 100); do
    kill -0 "$load" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$load" 2>/dev/null && fail "$where: the load did not stop within 10 s of SIG$signal"
  wait "$load" || status=$?
  [ "$status" = "$expected" ] || fail "$where: status $status, expected $expected: $(cat "$scratch/err.txt")"
  grep -q interrompido "$scratch/err.txt" || fail "$where: unclear message: $(cat "$scratch/err.txt")"
  stop_holders
  wait_none "the load's sessions ($where)" "$load_sessions"
  [ "$(psql "$admin" -Atc "select count(*) from pg_class where relname like 'nrw_load%'")" = 0 ] ||
    fail "$where: the load's tables are left: $(psql "$admin" -Atc "select relname from pg_class where relname like 'nrw_load%'")"
  [ "$(fingerprint)" = "$before" ] || fail "$where: the old payroll changed"
  echo "stopped $where: status $status, the old payroll whole"
}

# Starts a load (its pid in $load) and waits until it is held writing the rows of
# CalculoEvento, the rows of other tables going in meanwhile.
start_load_held_in_rows() {
  psql "$admin" -qc "create event trigger hold_rows on ddl_command_end
                     when tag in ('CREATE TABLE') execute function hold_rows_of_new_table()"
  hold_lock
  "$nrw" demo-db --db "$uri" "${demo[@]}" --seed 2 --force 2>"$scratch/err.txt" &
  load=$!
  wait_for "a COPY of CalculoEvento waiting" "$(load_waiting advisory 'COPY nrw_load_CalculoEvento')"
  psql "$admin" -qc "drop event trigger hold_rows"
}

# 1. Writing the rows; a second load meanwhile is refused.
start_load_held_in_rows
status=0
"$nrw" demo-db --db "$uri" "${demo[@]}" --seed 3 --force 2>"$scratch/second.txt" || status=$?
[ "$status" = 1 ] || fail "a second load at once: status $status, expected 1"
grep -q "outro nrw demo-db" "$scratch/second.txt" || fail "unclear refusal: $(cat "$scratch/second.txt")"
stop_and_check "$load" TERM 143 "while writing the rows"

# 2. Building the keys.
psql "$admin" -qc "create event trigger hold_keys on ddl_command_end when tag in ('CREATE INDEX')
       execute function hold_after_key_index()"
hold_lock
"$nrw" demo-db --db "$uri" "${demo[@]}" --seed 2 --force 2>"$scratch/err.txt" &
load=$!
wait_for "the key index of CalculoEvento waiting" \
  "$(load_waiting advisory 'CREATE UNIQUE INDEX nrw_load_calculoevento_pkey')"
stop_and_check "$load" INT 130 "while building the keys"
psql "$admin" -qc "drop event trigger hold_keys"

# 3. Swapping the tables in, held up by a report's transaction reading the old ones.
PGAPPNAME=nrw-test-hold psql "$admin" -q -c 'begin' -c 'select count(*) from Empresa' \
  -c 'select pg_sleep(300)' >/dev/null 2>&1 &
holders+=($!)
wait_for "the reader's lock" \
  "select count(*) from pg_locks where relation = 'empresa'::regclass and mode = 'AccessShareLock'"
"$nrw" demo-db --db "$uri" "${demo[@]}" --seed 2 --force 2>"$scratch/err.txt" &
load=$!
wait_for "the swap waiting for the reader" "$(load_waiting relation 'BEGIN; DROP TABLE')"
stop_and_check "$load" TERM 143 "while swapping the tables in"

# 4. Killed outright while writing the rows: its tables stay until the next load.
start_load_held_in_rows
kill -KILL "$load"
wait "$load" || true
stop_holders
wait_none "the killed load's sessions" "$load_sessions"
[ "$(fingerprint)" = "$before" ] || fail "the killed load changed the old payroll"
left=$(psql "$admin" -Atc "select count(*) from pg_class where relname like 'nrw_load%' and relkind = 'r'")
[ "$left" -gt 0 ] || fail "the killed load left no tables: nothing to show"
"$nrw" demo-db --db "$uri" "${demo[@]}" --seed 2 --force
[ "$(psql "$admin" -Atc "select count(*) from pg_class where relname like 'nrw_load%'")" = 0 ] ||
  fail "the next load left the killed one's tables"
[ "$(fingerprint)" != "$before" ] || fail "the next load did not replace the payroll"
echo "killed load: $left tables left, dropped by the next load, which replaced the payroll"
