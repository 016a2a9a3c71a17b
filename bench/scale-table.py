#!/usr/bin/env python3
"""Prints the markdown table of what bench/scale.sh measured (bench/scale.tsv): a row per
size, engine and criterion of the figures, with the run against the replay and the growth of
the database, the run, the replay and the memory from the size before within one engine and
criterion.

    scale-table.py SCALE.TSV
"""
import csv
import sys


def number(text):
    return float(text) if text else None


def ratio(a, b, digits):
    if a is None or b is None or b == 0:
        return "–"
    return f"{a / b:.{digits}f}"


def main(argv):
    if len(argv) != 1:
        sys.exit(__doc__)
    rows = list(csv.DictReader(open(argv[0], encoding="utf-8"), delimiter="\t"))
    rows.sort(key=lambda r: (r["engine"], int(r["criterion"]), int(r["employees"])))
    print("| employees | engine | criterion | database (MiB) | load (s) | nrw run (s) | runs (s) "
          "| peak RSS (MiB) | replay (s) | replays (s) | run / replay | database growth "
          "| run growth | replay growth | memory growth | load average | measured (UTC) |")
    print("|---:|---|---:|---:|---:|---:|---|---:|---:|---|---:|---:|---:|---:|---:|---|---|")
    before = {}
    for row in rows:
        key = (row["engine"], row["criterion"])
        figures = {name: number(row[name])
                   for name in ("database_mib", "run_s", "replay_s", "peak_mib")}
        last = before.get(key)

        def growth(name):
            if last is None:
                return "–"
            value = ratio(figures[name], last[name], 1 if name != "peak_mib" else 2)
            return value + "x" if value != "–" else value

        print(f"| {row['employees']} | {row['engine']} | {row['criterion']} "
              f"| {figures['database_mib']:.0f} | {row['load_s'] or '–'} | {row['run_s']} "
              f"| {row['runs_s']} | {figures['peak_mib']:.1f} | {row['replay_s'] or '–'} "
              f"| {row['replays_s'] or '–'} | {ratio(figures['run_s'], figures['replay_s'], 2)} "
              f"| {growth('database_mib')} | {growth('run_s')} | {growth('replay_s')} "
              f"| {growth('peak_mib')} | {row['load_average']} | {row['measured']} |")
        before[key] = figures


if __name__ == "__main__":
    main(sys.argv[1:])
