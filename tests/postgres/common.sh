# shellcheck shell=bash disable=SC2034  # the variables are for the tests that source this
# Shared by the PostgreSQL end-to-end tests (sourced): the nrw under test, a scratch folder
# removed at exit, the period the report runs over, and failing with a message.
#   $1 of the test: the nrw program; $2: the folder of scripts/pg-cluster.sh
set -euo pipefail

nrw=$1
pg_cluster=$2/pg-cluster.sh
if [ -z "${NRW_TEST_PG:-}" ]; then
  echo "NRW_TEST_PG is not set (run through scripts/with-postgres.sh): skipped"
  exit 77
fi

scratch=$(mktemp -d "${NRW_TEST_PG_SCRATCH:-${TMPDIR:-/tmp}}/nrw-e2e.XXXXXX")
chmod 755 "$scratch"  # the clusters' unprivileged user works inside it
clusters=()
databases=()
roles=()
cleanup() {
  for d in "${databases[@]}"; do
    psql "$NRW_TEST_PG" -qc "drop database if exists $d with (force)" >/dev/null 2>&1 || true
  done
  for r in "${roles[@]}"; do
    psql "$NRW_TEST_PG" -qc "drop role if exists $r" >/dev/null 2>&1 || true
  done
  for c in "${clusters[@]}"; do
    "$pg_cluster" stop "$c" immediate >/dev/null 2>&1 || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

period=(-p pDataInicial=2025-01-01 -p pDataFinal=2025-12-31 -p pDataEmissao=2026-01-15
        --today 2026-01-15)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Creates a database of this test's own on the server of NRW_TEST_PG, dropped at exit: the
# tests run side by side on one server, and none may load into another's. Sets `admin` to
# its URI as the server's superuser and `uri` to its URI as OWNER, a role created for it
# that is no superuser (the superuser when no OWNER is given).
own_database() {
  local database=$1_$$ owner=${2:-}
  databases+=("$database")
  if [ -n "$owner" ]; then
    roles+=("$owner")
    psql "$NRW_TEST_PG" -qc "create role $owner login"
  fi
  psql "$NRW_TEST_PG" -qc "create database $database${owner:+ owner $owner}"
  admin=${NRW_TEST_PG/\/nrw\?//$database?}
  uri=$admin
  [ -z "$owner" ] || uri=${admin/:\/\/*@/://$owner@}
}

# Starts a cluster of this test in $scratch/NAME (a standby of PRIMARY when given) and
# prints its URI.
start_cluster() {
  clusters+=("$scratch/$1")
  "$pg_cluster" start "$scratch/$1" "${2:+$scratch/$2}"
}

# Holds FuncLocal locked from a session of its own, in the background (its pid in $locker),
# until it is killed or 120 s pass, so that a run waits inside its statements.
lock_funclocal() {
  psql "$1" -q -c 'begin' -c 'lock table FuncLocal in access exclusive mode' \
    -c 'select pg_sleep(120)' >/dev/null 2>&1 &
  locker=$!
  local locked=0
  for _ in $(seq 1 200); do
    locked=$(psql "$1" -Atc "select count(*) from pg_locks where mode = 'AccessExclusiveLock'
                             and granted and relation = 'funclocal'::regclass")
    [ "$locked" = 1 ] && return 0
    sleep 0.1
  done
  fail "the table was never locked"
}

# Waits (at most 20 s) until a session of nrw waits for a lock in the database of URI $1.
wait_for_nrw_lock_wait() {
  local waiting=0
  for _ in $(seq 1 200); do
    waiting=$(psql "$1" -Atc "select count(*) from pg_stat_activity where application_name = 'nrw'
                              and wait_event_type = 'Lock' and datname = current_database()")
    [ "${waiting:-0}" -ge 1 ] && return 0
    sleep 0.1
  done
  fail "the run never waited inside its statement"
}
