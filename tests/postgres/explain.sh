#!/usr/bin/env bash
# `nrw run --explain` on PostgreSQL: every distinct statement a run of each criterion asks for
# (text and values, as the trace of a real run records them) is printed once, with the
# server's plan of it, and the run itself executes none of them to its rows.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

own_database nrw_explain
"$nrw" demo-db --db "$uri" --employees 200 --companies 2 --seed 3 \
  --from 2024-06 --to 2025-12

# The distinct statements of a trace, one a line (text and values), in the order first asked;
# with --zero, fails unless every one of them read no rows.
distinct() {
  python3 - "$@" <<'PY'
import json, sys
seen = []
for line in open(sys.argv[1]):
    traced = json.loads(line)
    if len(sys.argv) > 2 and traced.get("rows", 0) != 0:
        sys.exit("read rows: " + line[:160])
    key = json.dumps([traced["sql"], traced["params"]])
    if key not in seen:
        seen.append(key)
print("\n".join(seen))
PY
}

for criterion in 1 2; do
  args=(run --db "$uri" -p pQuebra=3 -p "pCriterio=$criterion" "${period[@]}")
  "$nrw" "${args[@]}" -o "$scratch/report.txt" --trace-sql "$scratch/report.jsonl"
  "$nrw" "${args[@]}" --explain -o "$scratch/plans.txt" --trace-sql "$scratch/explained.jsonl"
  distinct "$scratch/report.jsonl" >"$scratch/reported"
  distinct "$scratch/explained.jsonl" --zero >"$scratch/asked" ||
    fail "criterion $criterion: --explain ran a statement to its rows"
  asked=$(wc -l <"$scratch/asked")
  [ "$asked" -ge 5 ] || fail "criterion $criterion: only $asked statements asked for"
  if [ "$criterion" = 1 ]; then
    cmp -s "$scratch/reported" "$scratch/asked" ||
      fail "criterion 1: --explain asked for other statements than the run"
  else
    # The original figures look up the minimum wage of the salaries they read: with no rows
    # read, that one is never asked for.
    missing=$(grep -cvxFf "$scratch/reported" "$scratch/asked" || true)
    [ "$missing" = 0 ] || fail "criterion 2: $missing statements the run never asks for"
  fi
  # Each block: "-- statement N of M", the text, its values, "-- plan" and the server's
  # plan, whose first line has the planner's cost.
  python3 - "$scratch/plans.txt" "$asked" <<'PY' || fail "criterion $criterion: the plans"
import re, sys
text = open(sys.argv[1]).read()
asked = int(sys.argv[2])
blocks = re.split(r"(?m)^-- statement ", text)[1:]
if len(blocks) != asked:
    sys.exit(f"{len(blocks)} blocks for {asked} statements")
for number, block in enumerate(blocks, 1):
    if not block.startswith(f"{number} of {asked}\n"):
        sys.exit("block numbered " + block.splitlines()[0])
    plan = block.split("-- plan\n", 1)[1].strip("\n").splitlines()
    if not plan or "cost=" not in plan[0] or plan[0].startswith(" "):
        sys.exit(f"statement {number}: no plan of the server's\n{block[:600]}")
PY
done
echo "--explain on PostgreSQL: the plans of both criteria's statements"
