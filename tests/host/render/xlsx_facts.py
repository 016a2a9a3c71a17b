#!/usr/bin/env python3
"""Prints what openpyxl reads in an XLSX workbook, as one JSON object: per sheet the frozen
pane, the tables, every non-empty row with its outline level and its cells (type, value,
number format, bold), the column widths; the document properties. The tests assert on this reader's view."""
import datetime
import json
import sys

import openpyxl


def cell_value(value):
    if isinstance(value, (datetime.datetime, datetime.date)):
        return value.isoformat()
    return value


def main(path):
    book = openpyxl.load_workbook(path)
    facts = {"sheets": [], "properties": {
        "title": book.properties.title,
        "creator": book.properties.creator,
        "created": book.properties.created.isoformat() if book.properties.created else None,
    }}
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows():
            cells = [[c.column, c.data_type, cell_value(c.value), c.number_format,
                      bool(c.font and c.font.b)] for c in row if c.value is not None]
            level = sheet.row_dimensions[row[0].row].outlineLevel if row else 0
            if cells or level:
                rows.append({"row": row[0].row, "level": level or 0, "cells": cells})
        facts["sheets"].append({
            "name": sheet.title,
            "freeze": sheet.freeze_panes,
            "summaryBelow": sheet.sheet_properties.outlinePr.summaryBelow
            if sheet.sheet_properties.outlinePr else None,
            "tables": [{"name": t.name, "ref": t.ref, "filter": t.autoFilter is not None,
                        "columns": [c.name for c in t.tableColumns]}
                       for t in sheet.tables.values()],
            "rows": rows,
            "widths": {letter: dimension.width
                       for letter, dimension in sheet.column_dimensions.items()},
        })
    json.dump(facts, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
