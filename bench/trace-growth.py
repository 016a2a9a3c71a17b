#!/usr/bin/env python3
"""Compares the --trace-sql files of the same run on two payrolls (say 100 000 and 1 000 000
employees): which statements grow faster than the rows, and where the run's time goes.

For each file: the statements, their summed run_ms and wait_ms, the rows, and the busiest
connection (the summed run_ms of the statements it ran: at least the run's wall time when it
is the database that holds the run). Then each distinct statement (text and values) of both,
the slowest at the larger size first: its run_ms and rows at each size and their growth.

    trace-growth.py SMALL.jsonl LARGE.jsonl [TOP]     (TOP: statements listed, default 25)
"""
import collections
import json
import re
import sys


def read(path):
    statements = collections.OrderedDict()
    with open(path, encoding="utf-8") as trace:
        for line in trace:
            statement = json.loads(line)
            key = json.dumps([statement["sql"], statement.get("params", {})], sort_keys=True)
            # A statement asked again is answered from the first result; the first one ran.
            statements.setdefault(key, []).append(statement)
    return statements


def summary(name, statements):
    ran = [s for runs in statements.values() for s in runs if not s.get("kept")]
    busy = collections.Counter()
    for s in ran:
        busy[s["connection"]] += s["run_ms"]
    connection, most = busy.most_common(1)[0]
    print(f"{name}: {len(ran)} statements run, run_ms {sum(s['run_ms'] for s in ran) / 1000:.1f} s "
          f"in all, wait_ms {sum(s['wait_ms'] for s in ran) / 1000:.1f} s, "
          f"{sum(s['rows'] for s in ran)} rows; {len(busy)} connections, the busiest "
          f"({connection}) {most / 1000:.1f} s, the least busy {min(busy.values()) / 1000:.1f} s")


def label(key):
    """The statement's opening and its tables, and its values: the bound ones and the dates
    written into the text (the monthly statements differ only by those)."""
    sql, params = json.loads(key)
    text = re.sub(r"\s+", " ", sql).strip()
    tables = re.search(r"\bfrom (.*?)(?: where | group by | order by |$)", text, re.I)
    dates = re.findall(r"'(\d{4}-\d{2}-\d{2})[^']*'", text)
    values = [str(v)[:10] for v in params.values()] + sorted(set(dates))[:2]
    return f"{text[:40]}… from {tables.group(1)[:50] if tables else '?'} [{','.join(values)}]"


def first_run(runs):
    return next((s for s in runs if not s.get("kept")), runs[0])


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    small, large = read(argv[0]), read(argv[1])
    top = int(argv[2]) if len(argv) == 3 else 25
    summary(argv[0], small)
    summary(argv[1], large)
    both = [k for k in large if k in small]
    only = len(large) - len(both)
    print(f"{len(both)} distinct statements in both, {only} only in the larger one")
    both.sort(key=lambda k: -first_run(large[k])["run_ms"])
    print("| large run_ms | small run_ms | run growth | large rows | small rows | rows growth | "
          "large wait_ms | statement |")
    print("|---:|---:|---:|---:|---:|---:|---:|---|")
    for key in both[:top]:
        a, b = first_run(small[key]), first_run(large[key])
        growth = b["run_ms"] / a["run_ms"] if a["run_ms"] > 0 else float("inf")
        rows = b["rows"] / a["rows"] if a["rows"] > 0 else float("inf")
        print(f"| {b['run_ms']:.0f} | {a['run_ms']:.0f} | {growth:.1f}x | {b['rows']} | {a['rows']} "
              f"| {rows:.1f}x | {b['wait_ms']:.0f} | {label(key)} |")


if __name__ == "__main__":
    main(sys.argv[1:])
