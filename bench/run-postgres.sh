#!/usr/bin/env bash
# Whole-run benchmark on PostgreSQL beside SQLite.
#
# For demo payrolls of 10 000 and 100 000 employees over 36 monthly competences, on SQLite
# (a file) and on PostgreSQL (a private cluster, default settings but fsync off), for each
# criterion of the figures (CRITERIA, default "1 2"), it measures RUNS interleaved rounds
# (median reported) of:
#   1. the whole `nrw run` of a twelve-month period at level 3 on SQLite (default --jobs);
#   2. the same run on PostgreSQL (default --jobs: its statements side by side on read
#      sessions of one exported snapshot), with its peak resident memory;
#   3. the same on PostgreSQL with --jobs 1, one statement at a time;
#   4. the server's best sequential time: each distinct statement of run 3's --trace-sql
#      once, replayed by psql (prepared with the same types and values, one read-only
#      transaction, output discarded);
#   5. the ratios of 2 to 4 (target: at most 0.5) and of 2 to 1.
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
read -r -a criteria <<<"${CRITERIA:-1 2}"
nrw=${NRW:-build/bin/nrw}  # NRW=path runs a copy while the tree is rebuilt
data=${NRW_BENCH_DATA:-/tmp/nrw-bench}
mkdir -p "$data"
chmod 755 "$data"

scripts/require.sh psql sqlite3 python3 /usr/bin/time bc || exit 2
[ -x "$nrw" ] || { echo "build first: scripts/build.sh release" >&2; exit 2; }

# shellcheck source=bench/measure.sh
. bench/measure.sh
# shellcheck source=bench/pg-bench.sh
. bench/pg-bench.sh
pg_bench_cluster "$data/pg"

run_args=(-p pQuebra=3 -p pQuebraPag=3 -p pDataInicial=01/01/2025 -p pDataFinal=31/12/2025
          -p pDataEmissao=15/01/2026)
out="$data/report.txt"  # a file of its own: the report is written by rename

seconds() { measure "$@" | cut -d' ' -f1; }

results=()
for n in "${sizes[@]}"; do
  companies=$(( n >= 10000 ? 10 : 3 ))
  db="$data/payroll-$n.db"
  [ -f "$db" ] || "$nrw" demo-db -o "$db" --employees "$n" --companies "$companies"
  pg_demo_database "p$n" "$n" "$companies" "$data/load-postgresql-$n.txt"
  echo "   $n employees loaded into PostgreSQL in $(cut -d' ' -f1 "$data/load-postgresql-$n.txt") s" >&2
  uri=$(pg_database_uri "p$n")

  for c in "${criteria[@]}"; do
    args=("${run_args[@]}" -p "pCriterio=$c")
    trace="$data/pg-trace-$n-c$c.jsonl"
    "$nrw" run --db "$uri" "${args[@]}" --jobs 1 -o "$out" --trace-sql "$trace"
    replay="$data/pg-replay-$n-c$c.sql"
    python3 bench/trace-to-psql.py --distinct "$trace" >"$replay"

    sqlite_t=(); pg_t=(); pg_rss=(); alone_t=(); replay_t=()
    for ((i = 0; i < runs; i++)); do
      sqlite_t+=("$(seconds "$nrw" run --db "$db" "${args[@]}" -o "$out")")
      read -r t rss < <(measure "$nrw" run --db "$uri" "${args[@]}" -o "$out")
      pg_t+=("$t"); pg_rss+=("$rss")
      alone_t+=("$(seconds "$nrw" run --db "$uri" "${args[@]}" --jobs 1 -o "$out")")
      replay_t+=("$(seconds psql "$uri" -X -q -v ON_ERROR_STOP=1 -f "$replay")")
      echo "   $n employees, criterion $c, round $((i + 1)): SQLite ${sqlite_t[-1]} s," \
           "PostgreSQL ${pg_t[-1]} s, --jobs 1 ${alone_t[-1]} s, psql replay ${replay_t[-1]} s" >&2
    done
    results+=("$n $c $(printf '%s\n' "${sqlite_t[@]}" | median) $(printf '%s\n' "${pg_t[@]}" | median) $(printf '%s\n' "${pg_rss[@]}" | median) $(printf '%s\n' "${alone_t[@]}" | median) $(printf '%s\n' "${replay_t[@]}" | median)")
  done
done

section=$(
  echo "## PostgreSQL beside SQLite"
  echo
  echo "Level-3 run of 2025-01 to 2025-12 on the demo payrolls of 36 monthly competences;"
  echo "median of $runs interleaved rounds; $(nproc) cores; $(date -u +%Y-%m-%d); PostgreSQL $(psql "$pg_base" -Atc 'show server_version' | cut -d' ' -f1)"
  echo "on a local unix socket, default settings, fsync off; SQLite $(sqlite3 --version | cut -d' ' -f1)."
  cores=$(nproc)
  jobs=$(( cores > 4 ? cores - 1 : cores )); jobs=$(( jobs < 14 ? jobs : 14 ))  # nrw's default
  echo "Runs with the default --jobs ($jobs read sessions on the run's exported snapshot) and"
  echo "with --jobs 1; \"psql replay\" is the server's own time for each distinct statement of the"
  echo "run once, one after another (bench/trace-to-psql.py --distinct). Target: the run at most"
  echo "0.5x of the replay."
  echo
  echo "| employees | criterion | SQLite run (s) | PostgreSQL run (s) | peak RSS (MiB) | --jobs 1 (s) | psql replay (s) | run / replay | PostgreSQL / SQLite |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  for row in "${results[@]}"; do
    read -r n c s p rss a r <<<"$row"
    printf '| %s | %s | %s | %s | %.1f | %s | %s | %s | %s |\n' "$n" "$c" "$s" "$p" \
      "$(echo "$rss / 1024" | bc -l)" "$a" "$r" \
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
