#!/usr/bin/env python3
"""Puts a benchmark's section into bench/results.md in place of its earlier one.

    replace-section.py RESULTS SECTION

SECTION begins with its heading ("# Title" or "## Title"); the earlier section of that
heading runs up to the next heading that is not one of SECTION's own, and is replaced where
it stands. Without one, the section is added at the end.
"""
import re
import sys


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    path, section = argv
    section = section.strip("\n") + "\n"
    heading = section.split("\n", 1)[0]
    own = set(re.findall(r"^#+ .*$", section, re.M))
    text = open(path, encoding="utf-8").read()
    start = text.find(heading + "\n")
    if start < 0:
        text = text.rstrip("\n") + "\n\n" + section
    else:
        after = next((m for m in re.finditer(r"^#+ .*$", text[start + len(heading):], re.M)
                      if m.group(0) not in own), None)
        rest = "\n" + text[start + len(heading) + after.start():] if after else ""
        text = text[:start] + section + rest
    open(path, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main(sys.argv[1:])
