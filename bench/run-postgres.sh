#!/usr/bin/env bash
# Whole-run benchmark on PostgreSQL beside SQLite.
#
# For demo payrolls of 10 000 and 100 000 employees over 36 monthly competences, on SQLite
# (a file) and on PostgreSQL (a private cluster, default settings but fsync off), it
# measures RUNS times each (median reported):
#   1. the whole `nrw run` of a twelve-month period at level 3 on SQLite;
#   2. the same run on PostgreSQL;
#   3. the server's own time for exactly the statements of run 2: its --trace-sql replayed
#      by psql (prepared with the same types, the same values, one read-only transaction,
#      output discarded);
#   4. the ratio of 2 to 3, and of 2 to 1.
# The databases live outside the repository, in NRW_BENCH_DATA (default /tmp/nrw-bench),
# and are made once; the cluster is started there and stopped at the end.
# Results go to the PostgreSQL section of bench/results.md.
#
#   bench/run-postgres.sh [SIZES...]      (default: 10000 100000; RUNS=3)
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
runs=${RUNS:-3}
nrw=${NRW:-build/bin/nrw}  # NRW=path runs a copy while the tree is rebuilt
data=${NRW_BENCH_DATA:-/tmp/nrw-bench}
mkdir -p "$data"
chmod 755 "$data"

command -v psql >/dev/null || { echo "psql is needed (scripts/setup.sh)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (scripts/setup.sh)" >&2; exit 2; }
[ -x "$nrw" ] || { echo "build first: scripts/build.sh release" >&2; exit 2; }

base=$(scripts/pg-cluster.sh start "$data/pg")
trap 'scripts/pg-cluster.sh stop "$data/pg"' EXIT
database_uri() { echo "${base/\/nrw\?//p$1?}"; }

run_args=(-p pQuebra=3 -p pQuebraPag=3 -p pDataInicial=01/01/2025 -p pDataFinal=31/12/2025
          -p pDataEmissao=15/01/2026)
out="$data/report.txt"  # a file of its own: the report is written by rename

. bench/measure.sh
seconds() {
  local log
  log=$(mktemp)
  /usr/bin/time -f '%e' -o "$log" "$@" >/dev/null
  cat "$log"
  rm -f "$log"
}

results=()
for n in "${sizes[@]}"; do
  companies=$(( n >= 10000 ? 10 : 3 ))
  db="$data/payroll-$n.db"
  [ -f "$db" ] || "$nrw" demo-db -o "$db" --employees "$n" --companies "$companies"
  uri=$(database_uri "$n")
  if ! psql "$uri" -Atc 'select 1' >/dev/null 2>&1; then
    psql "$base" -qc "create database p$n"
    start=$(date +%s.%N)
    "$nrw" demo-db --db "$uri" --employees "$n" --companies "$companies"
    echo "   loaded $n employees into PostgreSQL in $(echo "$(date +%s.%N) - $start" | bc) s" >&2
  fi

  trace="$data/pg-trace-$n.jsonl"
  "$nrw" run --db "$uri" "${run_args[@]}" -o "$out" --trace-sql "$trace"
  replay="$data/pg-replay-$n.sql"
  python3 bench/trace-to-psql.py "$trace" >"$replay"

  sqlite_t=(); pg_t=(); replay_t=()
  for ((i = 0; i < runs; i++)); do
    sqlite_t+=("$(seconds "$nrw" run --db "$db" "${run_args[@]}" -o "$out")")
    pg_t+=("$(seconds "$nrw" run --db "$uri" "${run_args[@]}" -o "$out")")
    replay_t+=("$(seconds psql "$uri" -X -q -v ON_ERROR_STOP=1 -f "$replay")")
    echo "   $n employees, run $((i + 1)): SQLite ${sqlite_t[-1]} s, PostgreSQL ${pg_t[-1]} s," \
         "psql replay ${replay_t[-1]} s" >&2
  done
  sqlite_m=$(printf '%s\n' "${sqlite_t[@]}" | median)
  pg_m=$(printf '%s\n' "${pg_t[@]}" | median)
  replay_m=$(printf '%s\n' "${replay_t[@]}" | median)
  results+=("$n $sqlite_m $pg_m $replay_m")
done

section=$(
  echo "## PostgreSQL beside SQLite"
  echo
  echo "Level-3 run of 2025-01 to 2025-12 on the demo payrolls of 36 monthly competences;"
  echo "median of $runs runs; $(nproc) cores; $(date -u +%Y-%m-%d); PostgreSQL $(psql "$base" -Atc 'show server_version' | cut -d' ' -f1)"
  echo "on a local unix socket, default settings, fsync off; SQLite $(sqlite3 --version | cut -d' ' -f1)."
  echo "\"psql replay\" is the server's own time for the run's statements (bench/trace-to-psql.py)."
  echo
  echo "| employees | SQLite run (s) | PostgreSQL run (s) | psql replay (s) | run / replay | PostgreSQL / SQLite |"
  echo "|---:|---:|---:|---:|---:|---:|"
  for row in "${results[@]}"; do
    read -r n s p r <<<"$row"
    printf '| %s | %s | %s | %s | %s | %s |\n' "$n" "$s" "$p" "$r" \
      "$(awk -v a="$p" -v b="$r" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')" \
      "$(awk -v a="$p" -v b="$s" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')"
  done
)
# Replace the section when results.md has one, else append it.
python3 - "$section" <<'PY'
import sys
path = "bench/results.md"
text = open(path, encoding="utf-8").read()
head = "## PostgreSQL beside SQLite"
start = text.find(head)
if start >= 0:
    end = text.find("\n#", start + 1)
    text = text[:start] + (text[end + 1:] if end >= 0 else "")
text = text.rstrip("\n") + "\n\n" + sys.argv[1] + "\n"
open(path, "w", encoding="utf-8").write(text)
PY
echo "$section"
