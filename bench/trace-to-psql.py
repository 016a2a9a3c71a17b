#!/usr/bin/env python3
"""Turns an `nrw run --trace-sql` file of a PostgreSQL run into a psql script that runs
exactly the same statements with the same bound values inside one read-only repeatable-read
transaction, as the run does, output discarded.

Each statement is prepared with the types the connection binds ($n of an ISO date as date,
of a date and time as timestamp, of a whole number as bigint, of a decimal as numeric, any
other text left for the server to infer), executed once and deallocated.

    trace-to-psql.py TRACE             every statement asked, in order
    trace-to-psql.py --distinct TRACE  each distinct statement (text and values) once
"""
import json
import re
import sys


def type_of(value):
    if value == "NULL":
        return "unknown", "NULL"
    if re.fullmatch(r"\d{4}-\d{2}-\d{2}", value):
        return "date", f"'{value}'"
    if re.fullmatch(r"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}", value):
        return "timestamp", f"'{value}'"
    if re.fullmatch(r"-?\d+", value):
        return "bigint", value
    if re.fullmatch(r"-?\d+\.\d+", value):
        return "numeric", value
    return "unknown", "'" + value.replace("'", "''") + "'"


def main(argv):
    distinct = "--distinct" in argv
    paths = [a for a in argv if a != "--distinct"]
    if len(paths) != 1:
        sys.exit(__doc__)
    out = sys.stdout
    seen = set()
    out.write("\\o /dev/null\nBEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY;\n")
    with open(paths[0], encoding="utf-8") as trace:
        for line in trace:
            statement = json.loads(line)
            # The text and the values name a statement; its times and connection do not.
            key = json.dumps([statement["sql"], statement.get("params", {})], sort_keys=True)
            if distinct and key in seen:
                continue
            seen.add(key)
            params = list(statement.get("params", {}).values())
            typed = [type_of(str(v)) for v in params]
            types = "(" + ", ".join(t for t, _ in typed) + ")" if typed else ""
            values = "(" + ", ".join(v for _, v in typed) + ")" if typed else ""
            out.write(f"PREPARE s{types} AS {statement['sql'].strip()};\n")
            out.write(f"EXECUTE s{values};\nDEALLOCATE s;\n")
    out.write("COMMIT;\n")


if __name__ == "__main__":
    main(sys.argv[1:])
