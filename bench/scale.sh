#!/usr/bin/env bash
# How the run grows with the payroll: demo databases of 10 000 and 100 000 employees (ten
# companies, 36 monthly competences), and of 1 000 000 when asked (--million: about 14 GB of
# disk and a quarter of an hour; never in CI). For each size and each criterion of the figures:
#   1. `nrw run` of a twelve-month period at level 3 with the default --jobs, output to
#      /dev/null, RUNS times (median): wall time and peak resident memory;
#   2. the sqlite3 program replaying each distinct statement of the run once, one after
#      another, with PRAGMA threads=4, REPLAYS times (median): the database's best
#      sequential time, against which the run is measured;
#   3. the database's size, and the growth of each figure from the size before.
# At 100 000 employees (criterion 1) also the run with a filter of 10 000 establishment codes
# that names every establishment, against the run without it.
# The table replaces the section "Growth with the payroll" of bench/results.md, the rows go
# to bench/scale.tsv, and bench/scale.png plots time and memory against size.
#
#   DATA=/tmp/bench bench/scale.sh [--million]     (RUNS=3, REPLAYS=2, CRITERIA="1 2")
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=(10000 100000)
if [ "${1:-}" = "--million" ]; then
  sizes+=(1000000)
elif [ $# -gt 0 ]; then
  echo "usage: bench/scale.sh [--million]" >&2
  exit 2
fi
runs=${RUNS:-3}
replays=${REPLAYS:-2}
read -r -a criteria <<<"${CRITERIA:-1 2}"
nrw=${NRW:-build/bin/nrw}  # NRW=path runs a copy while the tree is rebuilt
data=${DATA:-bench/data}
mkdir -p "$data"

scripts/require.sh sqlite3 /usr/bin/time bc python3 python3:matplotlib || exit 2
[ -x "$nrw" ] || scripts/build.sh release >/dev/null

# shellcheck source=bench/measure.sh
. bench/measure.sh

base_args=(-p pQuebra=3 -p pQuebraPag=3 -p pDataInicial=01/01/2025 -p pDataFinal=31/12/2025
           -p pDataEmissao=15/01/2026)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

if [[ " ${sizes[*]} " == *" 1000000 "* ]]; then
  free_gb=$(df -BG --output=avail "$data" | tail -1 | tr -dc 0-9)
  if [ ! -f "$data/payroll-1000000.db" ] && [ "$free_gb" -lt 20 ]; then
    echo "bench/scale.sh: the million-employee database needs about 14 GB; $data has ${free_gb} GB" >&2
    exit 2
  fi
fi

tsv=bench/scale.tsv
echo -e "employees\tcriterion\tdatabase_mib\trun_s\tpeak_mib\treplay_s" >"$tsv"
rows=()
for n in "${sizes[@]}"; do
  db="$data/payroll-$n.db"
  if [ ! -f "$db" ]; then
    echo "== generating $db" >&2
    "$nrw" demo-db -o "$db" --employees "$n" --companies 10 >&2
  fi
  db_mib=$(echo "$(stat -c %s "$db") / 1048576" | bc -l)
  for c in "${criteria[@]}"; do
    args=("${base_args[@]}" -p "pCriterio=$c")
    trace="$data/trace-$n-c$c.jsonl"
    "$nrw" run --db "$db" "${args[@]}" -o /dev/null --trace-sql "$trace"
    replay="$data/distinct-$n-c$c.sql"
    python3 bench/trace-to-sqlite.py --distinct "$trace" >"$replay"
    run_t=(); run_rss=(); db_t=()
    for ((i = 0; i < runs; i++)); do
      read -r t rss < <(measure "$nrw" run --db "$db" "${args[@]}" -o /dev/null)
      run_t+=("$t"); run_rss+=("$rss")
      echo "   $n employees, criterion $c: run $t s, $((rss / 1024)) MiB" >&2
    done
    for ((i = 0; i < replays; i++)); do
      read -r t _ < <(measure sh -c "sqlite3 -readonly '$db' <'$replay'")
      db_t+=("$t")
      echo "   $n employees, criterion $c: replay $t s" >&2
    done
    run_med=$(printf '%s\n' "${run_t[@]}" | median)
    rss_mib=$(echo "$(printf '%s\n' "${run_rss[@]}" | median) / 1024" | bc -l)
    db_med=$(printf '%s\n' "${db_t[@]}" | median)
    printf '%s\t%s\t%.1f\t%s\t%.1f\t%s\n' "$n" "$c" "$db_mib" "$run_med" "$rss_mib" "$db_med" >>"$tsv"
    rows+=("$n|$c|$db_mib|$run_med|$rss_mib|$db_med|$(printf '%s ' "${run_t[@]}")")
  done
done

# A filter of 10 000 establishment codes naming every one (the demo's are 1 to 3 in each
# company) against none, side by side, criterion 1, at 100 000 employees.
filter_db="$data/payroll-100000.db"
codes=$(seq -s ';' 1 10000)
plain_t=(); filtered_t=()
for ((i = 0; i < runs; i++)); do
  read -r t _ < <(measure "$nrw" run --db "$filter_db" "${base_args[@]}" -o /dev/null)
  plain_t+=("$t")
  read -r t _ < <(measure "$nrw" run --db "$filter_db" "${base_args[@]}" \
    -p "pCodigoEstab=$codes" -o /dev/null)
  filtered_t+=("$t")
  echo "   filter: without ${plain_t[-1]} s, with 10 000 codes ${filtered_t[-1]} s" >&2
done
plain_med=$(printf '%s\n' "${plain_t[@]}" | median)
filtered_med=$(printf '%s\n' "${filtered_t[@]}" | median)
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The Debian python3, whose matplotlib scripts/setup.sh installs.
/usr/bin/python3 bench/plot-scale.py "$tsv" bench/scale.png

section=$(
  echo "# Growth with the payroll"
  echo
  echo "Level-3 run of 2025-01 to 2025-12 on demo databases of ten companies and 36 monthly"
  echo "competences; \`nrw run\` with the default --jobs, the median of $runs runs; the sqlite3"
  echo "replay of each distinct statement once with PRAGMA threads=4, the median of $replays;"
  echo "$(nproc) cores shared with other developers' builds and tests (load average"
  echo "$load_before before, $load_after after); $(date -u +%Y-%m-%d); SQLite"
  echo "$(sqlite3 --version | cut -d' ' -f1). Growth is from the size before, within one criterion."
  echo
  echo "| employees | criterion | database (MiB) | nrw run (s) | runs (s) | peak RSS (MiB) | sqlite3 replay (s) | run / replay | run growth | memory growth |"
  echo "|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|"
  declare -A last_t last_m
  for row in "${rows[@]}"; do
    IFS='|' read -r n c dbm t m r all <<<"$row"
    ratio=$(awk -v a="$t" -v b="$r" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
    tg="–"; mg="–"
    if [ -n "${last_t[$c]:-}" ]; then
      tg=$(awk -v a="$t" -v b="${last_t[$c]}" 'BEGIN {printf "%.1fx", a / b}')
      mg=$(awk -v a="$m" -v b="${last_m[$c]}" 'BEGIN {printf "%.2fx", a / b}')
    fi
    last_t[$c]=$t; last_m[$c]=$m
    printf '| %s | %s | %.0f | %s | %s | %.1f | %s | %s | %s | %s |\n' "$n" "$c" "$dbm" "$t" \
      "${all% }" "$m" "$r" "$ratio" "$tg" "$mg"
  done
  echo
  echo "A filter of 10 000 establishment codes (\`-p pCodigoEstab=1;2;…;10000\`, every"
  echo "establishment), criterion 1, 100 000 employees, interleaved with the same run without it:"
  printf '%s s against %s s (%s; runs with it: %s; without: %s).\n' "$filtered_med" "$plain_med" \
    "$(awk -v a="$filtered_med" -v b="$plain_med" 'BEGIN {printf "%.2fx", a / b}')" \
    "${filtered_t[*]}" "${plain_t[*]}"
  echo
  echo "![Run time and peak memory against the number of employees](scale.png)"
)

results=bench/results.md
python3 bench/replace-section.py "$results" "$section"
echo "$section"
