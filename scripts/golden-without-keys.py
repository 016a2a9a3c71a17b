#!/usr/bin/env python3
"""Checks that run traces differ from their earlier versions only by named values that were
added since: each line of NEW with the keys "pCriterio" and "nrw*" removed must equal the
line of OLD, byte for byte.

usage: golden-without-keys.py OLD NEW   (exit status 0 when they agree)
"""
import re
import sys

# A "key":"text" member of a values object, with the comma that joins it to the one before.
ADDED = re.compile(rb',"(?:pCriterio|nrw[^"]*)":"(?:[^"\\]|\\.)*"')


def strip(line: bytes) -> bytes:
    # A leading member has its comma after it: move it in front first.
    line = re.sub(rb'\{("(?:pCriterio|nrw[^"]*)":"(?:[^"\\]|\\.)*"),', rb'{X,\1', line)
    return ADDED.sub(b"", line).replace(b"{X", b"{")


def main() -> int:
    old, new = (open(p, "rb").read() for p in sys.argv[1:3])
    stripped = b"".join(strip(l) for l in new.splitlines(keepends=True))
    if stripped == old:
        return 0
    for n, (a, b) in enumerate(zip(old.splitlines(), stripped.splitlines()), 1):
        if a != b:
            print(f"line {n} differs", file=sys.stderr)
            break
    else:
        print("line counts differ", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
