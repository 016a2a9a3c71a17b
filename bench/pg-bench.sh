# shellcheck shell=bash
# Helpers the PostgreSQL benchmarks source (after bench/measure.sh): the private cluster of
# scripts/pg-cluster.sh in a folder of the benchmark's data, the URI of a database in it, the
# demo payroll loaded into a database of its own and timed, and a database's size.
#
# pg_bench_cluster DIR starts the cluster in DIR and stops it when the script exits; a cluster
# already running there (an earlier load still going, or one started by hand) is used as it is
# and left running. It sets pg_base, the URI of the cluster's first database.

pg_bench_cluster() {
  local dir=$1
  if [ -f "$dir/port" ] && [ -f "$dir/data/postmaster.pid" ] &&
     psql "$(scripts/pg-cluster.sh uri "$dir")" -Atc 'select 1' >/dev/null 2>&1; then
    pg_base=$(scripts/pg-cluster.sh uri "$dir")
    return
  fi
  pg_base=$(scripts/pg-cluster.sh start "$dir")
  # shellcheck disable=SC2064  # the folder as it is now
  trap "scripts/pg-cluster.sh stop '$dir'" EXIT
}

# The URI of database NAME of the cluster.
pg_database_uri() { echo "${pg_base/\/nrw\?//$1?}"; }

pg_database_mib() {
  echo "$(psql "$1" -Atc 'select pg_database_size(current_database())') / 1048576" | bc -l
}

# pg_load_demo NAME EMPLOYEES COMPANIES [PROGRAM]: database NAME made anew and the demo
# payroll of 36 monthly competences loaded into it by PROGRAM (default $nrw). Prints the
# load's wall seconds and peak RSS (KiB) as measure does.
pg_load_demo() {
  local name=$1 employees=$2 companies=$3 program=${4:-$nrw}
  PGOPTIONS='-c client_min_messages=warning' \
    psql "$pg_base" -qc "drop database if exists $name" -c "create database $name"
  measure "$program" demo-db --db "$(pg_database_uri "$name")" --employees "$employees" \
    --companies "$companies" --from 2023-01 --to 2025-12
}

# pg_demo_database NAME EMPLOYEES COMPANIES RECORD: database NAME holding the demo payroll,
# loaded unless RECORD (a file) says an earlier load of it completed; RECORD keeps that load's
# seconds and peak RSS, for the scripts that report them.
pg_demo_database() {
  local name=$1 employees=$2 companies=$3 record=$4
  if [ -s "$record" ] && psql "$(pg_database_uri "$name")" -Atc 'select 1' >/dev/null 2>&1; then
    return
  fi
  rm -f "$record"
  echo "== loading $employees employees into PostgreSQL database $name" >&2
  pg_load_demo "$name" "$employees" "$companies" >"$record.part"
  mv "$record.part" "$record"
}
