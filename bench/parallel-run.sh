#!/usr/bin/env bash
# Statements side by side: the whole run against the database's best sequential time.
#
# For demo databases of 10 000 and 100 000 employees over 36 monthly competences (made once
# with `nrw demo-db`, in DATA, default bench/data), for each criterion of the figures
# (CRITERIA, default "1 2"; "-" for none), interleaved RUNS times (median reported):
#   1. `nrw run` of a twelve-month period at level 3 with the default --jobs (the cores, at
#      most 8), output to /dev/null: wall time and peak resident memory;
#   2. the same with --jobs 1, one statement at a time;
#   3. the sqlite3 program replaying each distinct statement of the run's trace once, one
#      after another, with PRAGMA threads=4: the best the database does sequentially.
# The slowest single statement of 3 (the critical path of 1) is named. Then one
# `nrw demo-db` at the largest size: wall time and peak memory. The table replaces the
# section "Statements side by side" of bench/results.md.
#
#   DATA=/tmp/bench bench/parallel-run.sh [SIZES...]   (default: 10000 100000; RUNS=3)
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
runs=${RUNS:-3}
read -r -a criteria <<<"${CRITERIA:-1 2}"
nrw=${NRW:-build/bin/nrw}  # NRW=path runs a copy while the tree is rebuilt
data=${DATA:-bench/data}
mkdir -p "$data"

scripts/require.sh sqlite3 /usr/bin/time bc || exit 2
[ -x "$nrw" ] || scripts/build.sh release >/dev/null

base_args=(-p pQuebra=3 -p pQuebraPag=3 -p pDataInicial=01/01/2025 -p pDataFinal=31/12/2025
           -p pDataEmissao=15/01/2026)

. bench/measure.sh

make_db() {
  local n=$1 db=$2
  [ -f "$db" ] && return
  echo "== generating $db" >&2
  "$nrw" demo-db -o "$db" --employees "$n" --companies $((n >= 10000 ? 10 : 3))
}

rows=()
for n in "${sizes[@]}"; do
  db="$data/payroll-$n.db"
  make_db "$n" "$db"
  for c in "${criteria[@]}"; do
    args=("${base_args[@]}")
    [ "$c" = "-" ] || args+=(-p "pCriterio=$c")  # "-": a plug-in without the item
    trace="$data/trace-$n-c$c.jsonl"
    "$nrw" run --db "$db" "${args[@]}" --jobs 1 -o /dev/null --trace-sql "$trace"
    replay="$data/distinct-$n-c$c.sql"
    python3 bench/trace-to-sqlite.py --distinct "$trace" >"$replay"
    distinct=$(grep -c '^\.parameter clear' "$replay")

    par_t=(); par_rss=(); seq_t=(); db_t=(); slowest=""
    for ((i = 0; i < runs; i++)); do
      read -r t rss < <(measure "$nrw" run --db "$db" "${args[@]}" -o /dev/null)
      par_t+=("$t"); par_rss+=("$rss")
      read -r t _ < <(measure "$nrw" run --db "$db" "${args[@]}" --jobs 1 -o /dev/null)
      seq_t+=("$t")
      timings=$(mktemp)
      read -r t _ < <(measure sh -c "sqlite3 -readonly '$db' <'$replay' >'$timings'")
      db_t+=("$t")
      # The slowest statement of this replay: its number among the distinct ones and time.
      slowest=$(grep '^Run Time' "$timings" | awk '{print NR, $4}' | sort -k2 -g | tail -1)
      rm -f "$timings"
      echo "   $n employees, criterion $c, round $((i + 1)): nrw ${par_t[-1]} s," \
           "--jobs 1 ${seq_t[-1]} s, sqlite3 ${db_t[-1]} s, slowest #$slowest s" >&2
    done
    read -r number seconds <<<"$slowest"
    # The select list of that statement (the slowest of the last round), which names it.
    text=$(python3 - "$trace" "$number" <<'PY'
import json, re, sys
seen, distinct = set(), []
for line in open(sys.argv[1], encoding="utf-8"):
    statement = json.loads(line)
    key = json.dumps([statement["sql"], statement.get("params", {})], sort_keys=True)
    if key not in seen:
        seen.add(key)
        distinct.append(json.loads(line)["sql"])
sql = " ".join(distinct[int(sys.argv[2]) - 1].split())
print(re.split(r"\bfrom\b", sql, maxsplit=1, flags=re.I)[0][:110])
PY
)
    rows+=("$n|$c|$distinct|$(printf '%s\n' "${par_t[@]}" | median)|$(printf '%s\n' "${par_rss[@]}" | median)|$(printf '%s\n' "${seq_t[@]}" | median)|$(printf '%s\n' "${db_t[@]}" | median)|$seconds|$text")
  done
done

largest=${sizes[-1]}
gen_db="$data/generated-$largest.db"
rm -f "$gen_db"
read -r gen_t gen_rss < <(measure "$nrw" demo-db -o "$gen_db" --employees "$largest" \
  --companies $((largest >= 10000 ? 10 : 3)))
rm -f "$gen_db"

section=$(
  echo "## Statements side by side"
  echo
  echo "Level-3 run of 2025-01 to 2025-12 on demo databases of 36 monthly competences; median"
  echo "of $runs interleaved rounds; $(nproc) cores (shared); $(date -u +%Y-%m-%d);"
  echo "SQLite $(sqlite3 --version | cut -d' ' -f1). \`nrw run\` with its default --jobs"
  echo "($(( $(nproc) < 8 ? $(nproc) : 8 )) read connections) and with"
  echo "--jobs 1, beside the sqlite3 program replaying each distinct statement of the run once, one"
  echo "after another, with PRAGMA threads=4. Target: the run at most 0.5x of the replay."
  echo
  echo "| employees | criterion | distinct statements | nrw run (s) | peak RSS (MiB) | --jobs 1 (s) | sqlite3 replay (s) | run / replay | slowest statement (s) | its start |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
  for row in "${rows[@]}"; do
    IFS='|' read -r n c distinct par rss seq db slow text <<<"$row"
    ratio=$(awk -v a="$par" -v b="$db" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
    # shellcheck disable=SC2016  # the backquotes are Markdown's
    printf '| %s | %s | %s | %s | %.1f | %s | %s | %s | %s | `%s` |\n' "$n" "$c" "$distinct" "$par" \
      "$(echo "$rss / 1024" | bc -l)" "$seq" "$db" "$ratio" "$slow" "$text"
  done
  echo
  echo "Demo generator: \`nrw demo-db --employees $largest --companies 10\` (default --jobs):"
  printf '%s s, peak RSS %.1f MiB.\n' "$gen_t" "$(echo "$gen_rss / 1024" | bc -l)"
)

results=bench/results.md
touch "$results"
python3 bench/replace-section.py "$results" "$section"
echo "$section"
