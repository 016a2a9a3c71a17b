#!/usr/bin/env bash
# XLSX and CSV beyond the run: what the two renderers add to a level-3 run of 2025-01 to
# 2025-12 on the demo database of 100 000 employees (the one bench/run-report.sh makes).
#
# The run's document is taken once as its JSON Lines trace; Sheets_bench reads it back and
# times RenderXlsx and RenderCsv on it (the median of REPS repetitions); then one whole
# `nrw run` per format shows the same from the outside. The row goes into bench/results.md
# under its own heading, replacing an earlier one.
#
#   bench/sheets.sh [EMPLOYEES]     (default 100000; REPS=5)
set -euo pipefail
cd "$(dirname "$0")/.."

n=${1:-100000}
reps=${REPS:-5}
nrw=build/bin/nrw
data=bench/data
db=${DB:-$data/payroll-$n.db}  # DB=PATH takes a database made elsewhere
mkdir -p "$data"
[ -n "${NO_BUILD:-}" ] || scripts/build.sh release >/dev/null
if [ ! -f "$db" ]; then
  echo "== generating $db" >&2
  "$nrw" demo-db -o "$db" --employees "$n" --companies $(( n >= 10000 ? 10 : 3 ))
fi

run_args=(run --db "$db" -p pQuebra=3 -p pQuebraPag=3 -p pDataInicial=01/01/2025
          -p pDataFinal=31/12/2025 -p pDataEmissao=15/01/2026)
trace="$data/document-$n.jsonl"
"$nrw" "${run_args[@]}" --format jsonl -o "$trace"
lines=$(grep -c '"nrwLinha":"\(indicador\|detalhe\)"' "$trace" || true)

load_before=$(cut -d' ' -f1 /proc/loadavg)
bench_json=$(mktemp)
build/bin/Sheets_bench "$trace" build/bin/reports/kvrIndicadores.json --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$bench_json" 2>/dev/null
median_ms() {
  python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"]
print(next("%.0f" % x["real_time"] for x in b if x["name"] == sys.argv[2] + "_median"))' \
    "$bench_json" "$1"
}
xlsx_ms=$(median_ms Xlsx); csv_ms=$(median_ms Csv)
rm -f "$bench_json"

wall() {
  local start
  start=$(date +%s.%N)
  "$nrw" "${run_args[@]}" "$@" >/dev/null
  echo "$(date +%s.%N) - $start" | bc
}
text_s=$(wall --format text -o /dev/null)
xlsx_out=$(mktemp --suffix=.xlsx); csv_out=$(mktemp --suffix=.csv)
xlsx_s=$(wall --format xlsx -o "$xlsx_out")
csv_s=$(wall --format csv -o "$csv_out")
xlsx_mib=$(echo "scale=1; $(stat -c %s "$xlsx_out") / 1048576" | bc)
csv_mib=$(echo "scale=1; $(stat -c %s "$csv_out") / 1048576" | bc)
rm -f "$xlsx_out" "$csv_out"

section=$(
  echo "# XLSX and CSV beyond the run"
  echo
  echo "Level-3 run of 2025-01 to 2025-12, $n employees; $lines value lines, $((lines * 12)) data"
  echo "rows; renderer time the median of $reps repetitions on the run's document; whole runs"
  echo "once each; $(nproc) cores, load average $load_before before and $(cut -d' ' -f1 /proc/loadavg)"
  echo "after (the machine is shared: a load above the core count slows every figure); $(date -u +%Y-%m-%d)."
  echo
  echo "| employees | XLSX render (ms) | CSV render (ms) | run as text (s) | run as XLSX (s) | run as CSV (s) | XLSX (MiB) | CSV (MiB) |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|"
  printf '| %s | %s | %s | %.2f | %.2f | %.2f | %s | %s |\n' "$n" "$xlsx_ms" "$csv_ms" \
    "$text_s" "$xlsx_s" "$csv_s" "$xlsx_mib" "$csv_mib"
)
results=bench/results.md
python3 bench/replace-section.py "$results" "$section"
echo "$section"
