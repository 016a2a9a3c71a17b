#!/usr/bin/env python3
"""Turns an `nrw run --trace-sql` file into a script for the sqlite3 program that runs
exactly the same statements with the same bound values, output discarded.

    trace-to-sqlite.py TRACE            statements, for timing
    trace-to-sqlite.py --explain TRACE  EXPLAIN QUERY PLAN of each statement
    trace-to-sqlite.py --distinct TRACE each distinct statement (text and values) once,
                                        each followed by its run time (.timer on)
"""
import json
import sys


def quote(value):
    """The value as a .parameter argument: the shell strips one level of quotes and then
    evaluates the rest as SQL, so a text goes in double quotes around its SQL literal."""
    if isinstance(value, (int, float)):
        return str(value)
    text = str(value)
    try:
        float(text)
        return text
    except ValueError:
        return '"' + "'" + text.replace("'", "''") + "'" + '"'


def main(argv):
    explain = "--explain" in argv
    distinct = "--distinct" in argv
    paths = [a for a in argv if a not in ("--explain", "--distinct")]
    if len(paths) != 1:
        sys.exit(__doc__)
    out = sys.stdout
    if not explain:
        # The same sorter threads as the report's own connection.
        out.write("PRAGMA threads=4;\n.output /dev/null\n")
    if distinct:
        out.write(".timer on\n")
    seen = set()
    with open(paths[0], encoding="utf-8") as trace:
        for number, line in enumerate(trace, 1):
            statement = json.loads(line)
            # The text and the values name a statement; its times and connection do not.
            key = json.dumps([statement["sql"], statement.get("params", {})], sort_keys=True)
            if distinct and key in seen:
                continue
            seen.add(key)
            out.write(".parameter clear\n")
            for name, value in statement.get("params", {}).items():
                out.write(f".parameter set :{name} {quote(value)}\n")
            sql = statement["sql"].strip()
            if explain:
                out.write(f".print\n.print -- statement {number}\n.print {json.dumps(sql[:160])}\n")
                out.write(f"EXPLAIN QUERY PLAN {sql};\n")
            else:
                out.write(f"{sql};\n")


if __name__ == "__main__":
    main(sys.argv[1:])
