#!/usr/bin/env bash
# How the run grows with the payroll, on SQLite and on PostgreSQL: demo payrolls of 10 000 and
# 100 000 employees (ten companies, 36 monthly competences), and of 1 000 000 only when asked
# (--million: a file of 14 GB made in about 5 minutes on SQLite, a database of 22 GB loaded in
# about 4 on PostgreSQL, which needs up to 29 GB while it loads; never in CI). For each size, engine and criterion of the figures:
#   1. the database: SQLite's file made by `nrw demo-db -o`, PostgreSQL's by `nrw demo-db
#      --db` into a database of its own on a private cluster (default settings, fsync off), the
#      time of making it (when this script made it, kept beside it for later runs) and its size
#      (the file; `pg_database_size`);
#   2. `nrw run` of a twelve-month period at level 3 with the default --jobs, output to
#      /dev/null, RUNS times (median): wall time and peak resident memory of nrw (the server's
#      processes are not counted); the first run writes the --trace-sql file (a line per
#      statement) the replay is made from;
#   3. the engine's own program replaying each distinct statement of the run once, one after
#      another, REPLAYS times (median): the sqlite3 program with PRAGMA threads=4, psql in one
#      read-only transaction (bench/trace-to-sqlite.py, bench/trace-to-psql.py): the
#      database's best sequential time, against which the run is measured;
#   4. the machine's load average before and after, and the growth of each figure from the
#      size before.
# With 100 000 employees on SQLite also the run with a filter of 10 000 establishment codes
# that names every establishment, against the run without it (criterion 1).
# The rows go to bench/scale.tsv, replacing those of the sizes and engines measured again and
# keeping the others, so that the million may be measured in a run of its own; the table of
# every row replaces the section "Growth with the payroll" of bench/results.md after each size,
# and bench/scale.png plots time and memory against size.
#
#   DATA=/tmp/bench bench/scale.sh [--million] [SIZES...]
#       SIZES default to 10000 100000 (and 1000000 with --million); a million or more only with
#       --million. RUNS=3, REPLAYS=2, CRITERIA="1 2", ENGINES="sqlite postgresql".
set -euo pipefail
cd "$(dirname "$0")/.."

million=
if [ "${1:-}" = "--million" ]; then
  million=1
  shift
fi
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then
  sizes=(10000 100000)
  [ -z "$million" ] || sizes+=(1000000)
fi
for n in "${sizes[@]}"; do
  if ! [[ "$n" =~ ^[0-9]+$ ]]; then
    echo "usage: bench/scale.sh [--million] [SIZES...]" >&2
    exit 2
  fi
  if [ "$n" -ge 1000000 ] && [ -z "$million" ]; then
    echo "bench/scale.sh: $n employees only with --million" >&2
    exit 2
  fi
done
runs=${RUNS:-3}
replays=${REPLAYS:-2}
read -r -a criteria <<<"${CRITERIA:-1 2}"
read -r -a engines <<<"${ENGINES:-sqlite postgresql}"
nrw=${NRW:-build/bin/nrw}  # NRW=path runs a copy while the tree is rebuilt
data=${DATA:-bench/data}
mkdir -p "$data"
chmod 755 "$data"  # the cluster's server runs as a user of its own when this runs as root

needs=(sqlite3 /usr/bin/time bc python3 python3:matplotlib)
[[ " ${engines[*]} " != *" postgresql "* ]] || needs+=(psql)
scripts/require.sh "${needs[@]}" || exit 2
[ -x "$nrw" ] || scripts/build.sh release >/dev/null

# shellcheck source=bench/measure.sh
. bench/measure.sh
# shellcheck source=bench/pg-bench.sh
. bench/pg-bench.sh

if [ -n "$million" ]; then
  # The room each engine's million takes while it is made, for those not made yet.
  wanted_gb=0
  for engine in "${engines[@]}"; do
    if [ "$engine" = sqlite ]; then
      [ -f "$data/payroll-1000000.db" ] || wanted_gb=$((wanted_gb + 15))
    else
      [ -s "$data/load-$engine-1000000.txt" ] || wanted_gb=$((wanted_gb + 30))
    fi
  done
  free_gb=$(df -BG --output=avail "$data" | tail -1 | tr -dc 0-9)
  if [ "$free_gb" -lt "$wanted_gb" ]; then
    echo "bench/scale.sh: the million needs up to $wanted_gb GB on ${engines[*]}; $data has ${free_gb} GB" >&2
    exit 2
  fi
fi
[[ " ${engines[*]} " != *" postgresql "* ]] || pg_bench_cluster "$data/pg"

run_args=(-p pQuebra=3 -p pQuebraPag=3 -p pDataInicial=01/01/2025 -p pDataFinal=31/12/2025
          -p pDataEmissao=15/01/2026)
tsv=bench/scale.tsv
filter_tsv=bench/scale-filter.tsv
header=$'employees\tengine\tcriterion\tdatabase_mib\tload_s\tload_peak_mib\trun_s\truns_s\tpeak_mib\treplay_s\treplays_s\tload_average\tmeasured'
[ -f "$tsv" ] && [ "$(head -1 "$tsv")" = "$header" ] || echo "$header" >"$tsv"

# The rows of TSV but those of size $1 and engine $2, then the rows of file $3.
replace_rows() {
  local kept
  kept=$(mktemp)
  awk -F'\t' -v n="$1" -v e="$2" 'NR == 1 || !($1 == n && $2 == e)' "$tsv" >"$kept"
  cat "$3" >>"$kept"
  { head -1 "$kept"; tail -n +2 "$kept" | sort -t$'\t' -k2,2 -k1,1n -k3,3n; } >"$tsv"
  rm -f "$kept"
}

write_section() {
  /usr/bin/python3 bench/plot-scale.py "$tsv" bench/scale.png
  local section
  section=$(
    echo "# Growth with the payroll"
    echo
    echo "Level-3 run of 2025-01 to 2025-12 on demo payrolls of ten companies and 36 monthly"
    echo "competences, measured by \`bench/scale.sh\` (the million with \`--million\`). \`nrw run\` with"
    echo "the default --jobs, output to /dev/null, the median of the runs listed (peak RSS is nrw's"
    echo "own, not the PostgreSQL server's); the replay is each distinct statement of the run once,"
    echo "one after another, by the sqlite3 program (PRAGMA threads=4) or by psql (one read-only"
    echo "transaction), the median of the replays listed; \"load\" is the time \`nrw demo-db\` took to"
    echo "make the database (SQLite's file, or the load into PostgreSQL). $(nproc) cores and"
    echo "$(free -g | awk '/^Mem:/ {print $2}') GiB shared with other developers' builds and tests: the load average of each"
    echo "row is the machine's before and after it. SQLite $(sqlite3 --version | cut -d' ' -f1);"
    echo "PostgreSQL $(psql --version | awk '{print $3}') on a private cluster of default settings, fsync off."
    echo "Growth is from the size before, within one engine and criterion."
    echo
    python3 bench/scale-table.py "$tsv"
    if [ -s "$filter_tsv" ]; then
      IFS=$'\t' read -r plain filtered plain_all filtered_all when <<<"$(tail -1 "$filter_tsv")"
      echo
      echo "A filter of 10 000 establishment codes (\`-p pCodigoEstab=1;2;…;10000\`, every"
      echo "establishment), criterion 1, 100 000 employees on SQLite, interleaved with the same run"
      printf 'without it (%s): %s s against %s s (%s; runs with it: %s; without: %s).\n' "$when" \
        "$filtered" "$plain" "$(awk -v a="$filtered" -v b="$plain" 'BEGIN {printf "%.2fx", a / b}')" \
        "$filtered_all" "$plain_all"
    fi
    echo
    echo "![Run time and peak memory against the number of employees](scale.png)"
  )
  python3 bench/replace-section.py bench/results.md "$section"
  echo "$section"
}

# make_database ENGINE N: the demo payroll of N employees on ENGINE, made when missing; sets
# target (the file or URI), db_mib, and load_s and load_mib (peak RSS) when its making was
# recorded.
make_database() {
  local engine=$1 n=$2 record="$data/load-$1-$2.txt"
  if [ "$engine" = sqlite ]; then
    target="$data/payroll-$n.db"
    if [ ! -f "$target" ]; then
      echo "== generating $target" >&2
      rm -f "$record"
      measure "$nrw" demo-db -o "$target" --employees "$n" --companies 10 >"$record.part"
      mv "$record.part" "$record"
    fi
    db_mib=$(echo "$(stat -c %s "$target") / 1048576" | bc -l)
  else
    pg_demo_database "p$n" "$n" 10 "$record"
    target=$(pg_database_uri "p$n")
    db_mib=$(pg_database_mib "$target")
  fi
  load_s=; load_mib=
  if [ -s "$record" ]; then
    read -r load_s load_kib <"$record"
    load_mib=$((load_kib / 1024))
  fi
}

replay() {
  if [ "$1" = sqlite ]; then
    # shellcheck disable=SC2016  # the inner shell expands them
    measure sh -c 'sqlite3 -readonly "$1" <"$2"' replay "$2" "$3"
  else
    measure psql "$2" -X -q -v ON_ERROR_STOP=1 -f "$3"
  fi
}

for n in "${sizes[@]}"; do
  for engine in "${engines[@]}"; do
    make_database "$engine" "$n"
    new_rows=$(mktemp)
    for c in "${criteria[@]}"; do
      load_before=$(cut -d' ' -f1 /proc/loadavg)
      args=("${run_args[@]}" -p "pCriterio=$c")
      trace="$data/trace-$engine-$n-c$c.jsonl"
      run_t=(); run_rss=(); replay_t=()
      for ((i = 0; i < runs; i++)); do
        traced=()
        [ "$i" -gt 0 ] || traced=(--trace-sql "$trace")
        read -r t rss < <(measure "$nrw" run --db "$target" "${args[@]}" -o /dev/null "${traced[@]}")
        run_t+=("$t"); run_rss+=("$rss")
        echo "   $n employees, $engine, criterion $c: run $t s, $((rss / 1024)) MiB" >&2
      done
      script="$data/distinct-$engine-$n-c$c.sql"
      if [ "$engine" = sqlite ]; then
        python3 bench/trace-to-sqlite.py --distinct "$trace" >"$script"
      else
        python3 bench/trace-to-psql.py --distinct "$trace" >"$script"
      fi
      for ((i = 0; i < replays; i++)); do
        read -r t _ < <(replay "$engine" "$target" "$script")
        replay_t+=("$t")
        echo "   $n employees, $engine, criterion $c: replay $t s" >&2
      done
      run_med=$(printf '%s\n' "${run_t[@]}" | median)
      rss_mib=$(echo "$(printf '%s\n' "${run_rss[@]}" | median) / 1024" | bc -l)
      replay_med=
      [ "$replays" -eq 0 ] || replay_med=$(printf '%s\n' "${replay_t[@]}" | median)
      printf '%s\t%s\t%s\t%.1f\t%s\t%s\t%s\t%s\t%.1f\t%s\t%s\t%s\t%s\n' "$n" "$engine" "$c" \
        "$db_mib" "$load_s" "$load_mib" "$run_med" \
        "${run_t[*]}" "$rss_mib" "$replay_med" "${replay_t[*]}" \
        "$load_before–$(cut -d' ' -f1 /proc/loadavg)" "$(date -u '+%Y-%m-%d %H:%M')" >>"$new_rows"
    done
    replace_rows "$n" "$engine" "$new_rows"
    rm -f "$new_rows"
  done

  if [ "$n" = 100000 ] && [[ " ${engines[*]} " == *" sqlite "* ]]; then
    # A filter of 10 000 establishment codes naming every one (the demo's are 1 to 3 in each
    # company) against none, side by side, criterion 1.
    filter_db="$data/payroll-100000.db"
    codes=$(seq -s ';' 1 10000)
    plain_t=(); filtered_t=()
    for ((i = 0; i < runs; i++)); do
      read -r t _ < <(measure "$nrw" run --db "$filter_db" "${run_args[@]}" -o /dev/null)
      plain_t+=("$t")
      read -r t _ < <(measure "$nrw" run --db "$filter_db" "${run_args[@]}" \
        -p "pCodigoEstab=$codes" -o /dev/null)
      filtered_t+=("$t")
      echo "   filter: without ${plain_t[-1]} s, with 10 000 codes ${filtered_t[-1]} s" >&2
    done
    printf '%s\t%s\t%s\t%s\t%s\n' "$(printf '%s\n' "${plain_t[@]}" | median)" \
      "$(printf '%s\n' "${filtered_t[@]}" | median)" "${plain_t[*]}" "${filtered_t[*]}" \
      "$(date -u '+%Y-%m-%d %H:%M'), load average $(cut -d' ' -f1-3 /proc/loadavg)" >"$filter_tsv"
  fi
  write_section >/dev/null
done
write_section
