#!/usr/bin/env bash
# The demo payroll loaded into PostgreSQL: `nrw demo-db --db postgresql://...` of each size
# (ten companies, 36 monthly competences, default --jobs) into a database of its own on a
# private cluster (default settings, fsync off), RUNS rounds (median reported), a new
# database each round. BEFORE=path also times the nrw at path (an earlier build), in the
# same rounds, for a before-and-after on one machine at one time.
# Prints a table row per size and program: wall time, peak resident memory of nrw, size of
# the database, and the load average of the machine before the first round and after the
# last (the machine may be shared). The cluster lives in NRW_BENCH_DATA (default
# /tmp/nrw-bench) and is stopped at the end.
#
#   bench/load-postgres.sh [SIZES...]      (default: 100000; RUNS=3)
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000)
runs=${RUNS:-3}
nrw=${NRW:-build/bin/nrw}
before=${BEFORE:-}
data=${NRW_BENCH_DATA:-/tmp/nrw-bench}
mkdir -p "$data"
chmod 755 "$data"

command -v psql >/dev/null || { echo "psql is needed (scripts/setup.sh)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (scripts/setup.sh)" >&2; exit 2; }
[ -x "$nrw" ] || { echo "build first: scripts/build.sh release" >&2; exit 2; }
[ -z "$before" ] || [ -x "$before" ] || { echo "BEFORE=$before is not a program" >&2; exit 2; }

# shellcheck source=bench/measure.sh
. bench/measure.sh
# shellcheck source=bench/pg-bench.sh
. bench/pg-bench.sh
pg_bench_cluster "$data/pg-load"

programs=("$nrw")
[ -z "$before" ] || programs=("$before" "$nrw")
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
rows=()
for n in "${sizes[@]}"; do
  declare -A times=() rss=() bytes=()
  # Rounds interleaved: each program once per round, so that a change in the machine's load
  # falls on both.
  for ((i = 0; i < runs; i++)); do
    for program in "${programs[@]}"; do
      read -r t m < <(pg_load_demo load_bench "$n" 10 "$program")
      times[$program]+="$t "; rss[$program]+="$m "
      bytes[$program]+="$(pg_database_mib "$(pg_database_uri load_bench)") "
      echo "   $n employees, $program, round $((i + 1)): $t s, $((m / 1024)) MiB" >&2
    done
  done
  for program in "${programs[@]}"; do
    rows+=("| $n | \`$program\` | $(tr ' ' '\n' <<<"${times[$program]}" | grep . | median) | $(( $(tr ' ' '\n' <<<"${rss[$program]}" | grep . | median | cut -d. -f1) / 1024 )) | $(tr ' ' '\n' <<<"${bytes[$program]}" | grep . | median | cut -d. -f1) |")
  done
  unset times rss bytes
done
psql "$pg_base" -qc "drop database if exists load_bench"

echo "| employees | program | load (s) | peak RSS (MiB) | database (MiB) |"
echo "|---:|---|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
echo
echo "Load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores;" \
  "$(psql --version | head -1); $(date +%F)."
