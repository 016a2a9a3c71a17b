#!/usr/bin/env bash
# Whole-run benchmark: the report against the database's own time.
#
# For demo databases of 1 000, 10 000 and 100 000 employees over 36 monthly competences
# (made once with `nrw demo-db` and cached in bench/data/), it measures, RUNS times each
# (median reported), for each criterion of the figures (CRITERIA, default "1 2"):
#   1. the whole `nrw run` of a twelve-month period at level 3, output to /dev/null:
#      wall time and peak resident memory;
#   2. the database's own time for exactly the statements of that run: the run's
#      --trace-sql, replayed by the sqlite3 program on the same file with the same values;
#   3. the ratio of 1 to 2, and the growth from one size to the next.
# Results go to bench/results.md; the query plans at the largest size to
# bench/query-plans.md.
#
#   bench/run-report.sh [SIZES...]      (default: 1000 10000 100000; RUNS=3; CRITERIA="1 2")
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
runs=${RUNS:-3}
read -r -a criteria <<<"${CRITERIA:-1 2}"
nrw=build/bin/nrw
data=bench/data
mkdir -p "$data"

command -v sqlite3 >/dev/null || { echo "sqlite3 is needed (scripts/setup.sh)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed (scripts/setup.sh)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (scripts/setup.sh)" >&2; exit 2; }
scripts/build.sh release >/dev/null

base_args=(-p pQuebra=3 -p pQuebraPag=3 -p pDataInicial=01/01/2025 -p pDataFinal=31/12/2025
           -p pDataEmissao=15/01/2026)

. bench/measure.sh

# The other benchmarks keep their own sections in results.md, after this one's: they outlive
# this script's rewrite.
others=$(awk 'NR > 1 && /^# / {keep = 1} keep' bench/results.md 2>/dev/null || true)

results=()
for n in "${sizes[@]}"; do
  db="$data/payroll-$n.db"
  if [ ! -f "$db" ]; then
    echo "== generating $db" >&2
    start=$(date +%s.%N)
    "$nrw" demo-db -o "$db" --employees "$n" --companies $(( n >= 10000 ? 10 : 3 ))
    echo "   $(echo "$(date +%s.%N) - $start" | bc) s" >&2
  fi

  for c in "${criteria[@]}"; do
    run_args=("${base_args[@]}" -p "pCriterio=$c")
    trace="$data/trace-$n-c$c.jsonl"
    "$nrw" run --db "$db" "${run_args[@]}" -o /dev/null --trace-sql "$trace"
    replay="$data/replay-$n-c$c.sql"
    python3 bench/trace-to-sqlite.py "$trace" >"$replay"
    statements=$(wc -l <"$trace")

    run_times=(); run_rss=(); db_times=()
    for ((i = 0; i < runs; i++)); do
      read -r t rss < <(measure "$nrw" run --db "$db" "${run_args[@]}" -o /dev/null)
      run_times+=("$t"); run_rss+=("$rss")
      read -r t _ < <(measure sqlite3 -readonly "$db" ".read $replay")
      db_times+=("$t")
      echo "   $n employees, criterion $c, run $((i + 1)): nrw ${run_times[-1]} s, sqlite3 $t s" >&2
    done
    run_t=$(printf '%s\n' "${run_times[@]}" | median)
    rss=$(printf '%s\n' "${run_rss[@]}" | median)
    db_t=$(printf '%s\n' "${db_times[@]}" | median)
    results+=("$c $n $statements $run_t $rss $db_t")
  done
done

{
  echo "# Whole-run benchmark"
  echo
  echo "Level-3 run of 2025-01 to 2025-12 on demo databases of 36 monthly competences;"
  echo "median of $runs runs; $(nproc) cores; $(date -u +%Y-%m-%d); SQLite $(sqlite3 --version | cut -d' ' -f1)."
  echo
  echo "Criterion 1 (the default) executes the headcount statement at the close of every month"
  echo "of the period and of the month before, the leave and costs statements month by month,"
  echo "the two transfer statements and the minimum wages; criterion 2 keeps the statements of"
  echo "earlier versions. Growth is from the size before, within one criterion; the last column"
  echo "is criterion 1's run against criterion 2's at the same size."
  echo
  echo "| criterion | employees | statements | nrw run (s) | peak RSS (MiB) | database alone (s) | ratio | run growth | db growth | run / criterion 2 |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  declare -A original=()
  for row in "${results[@]}"; do
    read -r c n _ run_t _ <<<"$row"
    [ "$c" != 2 ] || original[$n]=$run_t
  done
  prev_run=""; prev_db=""; prev_c=""
  for row in $(printf '%s\n' "${results[@]}" | sort -k1,1n -s | tr ' ' ','); do
    IFS=, read -r c n statements run_t rss db_t <<<"$row"
    [ "$c" = "$prev_c" ] || { prev_run=""; prev_db=""; }
    prev_c=$c
    ratio=$(awk -v a="$run_t" -v b="$db_t" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
    growth="–"; dbgrowth="–"
    if [ -n "$prev_run" ]; then
      growth=$(awk -v a="$run_t" -v b="$prev_run" 'BEGIN {printf "%.1fx", (b > 0 ? a / b : 0)}')
      dbgrowth=$(awk -v a="$db_t" -v b="$prev_db" 'BEGIN {printf "%.1fx", (b > 0 ? a / b : 0)}')
    fi
    against="–"
    if [ "$c" != 2 ] && [ -n "${original[$n]:-}" ]; then
      against=$(awk -v a="$run_t" -v b="${original[$n]}" 'BEGIN {printf "%.2fx", (b > 0 ? a / b : 0)}')
    fi
    printf '| %s | %s | %s | %s | %.1f | %s | %s | %s | %s | %s |\n' "$c" "$n" "$statements" \
      "$run_t" "$(echo "$rss / 1024" | bc -l)" "$db_t" "$ratio" "$growth" "$dbgrowth" "$against"
    prev_run=$run_t; prev_db=$db_t
  done
} | tee bench/results.md
[ -z "$others" ] || printf '\n%s\n' "$others" >>bench/results.md

largest=${sizes[-1]}
python3 bench/trace-to-sqlite.py --explain "$data/trace-$largest-c${criteria[0]}.jsonl" |
  sqlite3 -readonly "$data/payroll-$largest.db" >"$data/plans-$largest.txt"
{
  echo "# Query plans at $largest employees, criterion ${criteria[0]}"
  echo
  echo '```'
  cat "$data/plans-$largest.txt"
  echo '```'
} >bench/query-plans.md
echo "query plans: bench/query-plans.md" >&2
