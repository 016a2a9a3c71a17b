#!/usr/bin/env python3
"""Prints what openpyxl reads in an XLSX workbook, as one JSON object: per sheet the frozen
pane, the tables, every non-empty row with its outline level and its cells (type, value,
number format, bold; a formula's cached value and then its text), the column widths; the
document properties. The tests assert on this reader's view."""
import datetime
import json
import sys

import openpyxl


def cell_value(value):
    if isinstance(value, (datetime.datetime, datetime.date)):
        return value.isoformat()
    return value


def cell_facts(cell, cached):
    """[column, type, value, number format, bold], and for a formula its text after its
    cached value (empty text where the formula's value is empty text)."""
    if cell.data_type != "f":
        return [cell.column, cell.data_type, cell_value(cell.value), cell.number_format,
                bool(cell.font and cell.font.b)]
    kind = "s" if isinstance(cached, str) or cached is None else "n"
    return [cell.column, kind, "" if cached is None else cell_value(cached), cell.number_format,
            bool(cell.font and cell.font.b), cell.value]


def main(path):
    book = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    facts = {"sheets": [], "properties": {
        "title": book.properties.title,
        "creator": book.properties.creator,
        "created": book.properties.created.isoformat() if book.properties.created else None,
    }}
    for sheet in book.worksheets:
        values = cached[sheet.title]
        rows = []
        for row in sheet.iter_rows():
            cells = [cell_facts(c, values.cell(row=c.row, column=c.column).value)
                     for c in row if c.value is not None]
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
