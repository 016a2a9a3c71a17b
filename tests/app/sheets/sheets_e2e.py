#!/usr/bin/env python3
"""The report as a spreadsheet and as CSV, read back by real readers, against the run's own
figures on the demo database.

  sheets_e2e.py NRW_BINARY

The run's figures are the JSON Lines trace of the same run: every report line's machine
values (nrwV1.., nrwTotal) and the texts the report prints (C2..C13, C15). openpyxl and
LibreOffice read the XLSX: LibreOffice recalculates its period formulas, which must give the
cached values and the report's period figures to the cent, and a corrected month cell
recomputes them; Python's csv module and LibreOffice (with Brazilian import options) read the
CSV, with and without the subtotals' rows."""
import collections
import csv
import datetime
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import openpyxl

NRW = None
RUN = ["-p", "pDataInicial=2025-01-01", "-p", "pDataFinal=2025-12-31", "--today", "2026-01-15"]
# The average salary and the turnover are no sums over units, and the transfers between units
# of an establishment are none at its level; counts, money and hours add up.
NOT_ADDED = {8, 21, 22, 23}
SUBTOTALS = ("subtotal", "subtotalDetalhe")
FORMATS = {"contagem": "0", "moeda": "#,##0.00", "horas": '#,##0.00" h"', "taxa": "0.00"}
# Recalculate the formulas of every OOXML file on load.
RECALCULATE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
           xmlns:xs="http://www.w3.org/2001/XMLSchema"
           xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load">
<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""


def nrw(*arguments):
    result = subprocess.run([NRW, *arguments], capture_output=True, timeout=300)
    if result.returncode != 0:
        raise AssertionError(f"nrw {' '.join(arguments)}: {result.stderr.decode()}")
    return result.stdout


def soffice(folder, *arguments):
    user = os.path.join(folder, "lo-profile", "user")
    os.makedirs(user, exist_ok=True)
    with open(os.path.join(user, "registrymodifications.xcu"), "w", encoding="utf-8") as xcu:
        xcu.write(RECALCULATE)
    profile = "file://" + os.path.join(folder, "lo-profile")
    subprocess.run(["soffice", f"-env:UserInstallation={profile}", "--headless", *arguments],
                   check=True, capture_output=True, timeout=240, cwd=folder)


def printed_number(text, measure):
    """A month value as the pt-BR report prints it: "1.234,56", "08:00" (hours)."""
    if measure == "horas":
        hours, minutes = text.split(":")
        sign = -1 if hours.startswith("-") else 1
        return sign * (abs(int(hours)) + int(minutes) / 60)
    return float(text.replace(".", "").replace(",", "."))


class Run:
    """One run's trace, xlsx and csv files, made once."""

    def __init__(self, folder, database, level):
        self.folder = folder
        self.level = level
        base = os.path.join(folder, f"level{level}")
        args = ["run", "--db", database, "--locale", "pt-BR", "-p", f"pQuebra={level}", *RUN]
        self.trace = [json.loads(line) for line in nrw(*args, "--format", "jsonl").splitlines()]
        self.xlsx = base + ".xlsx"
        nrw(*args, "--format", "xlsx", "-o", self.xlsx)
        self.csv_br = base + "-br.csv"
        nrw(*args, "--format", "csv", "-o", self.csv_br)
        self.csv_us = base + "-us.csv"
        nrw(*args[:4], "en-US", *args[5:], "--format", "csv", "-o", self.csv_us)
        self.csv_totals = base + "-totals.csv"
        nrw(*args, "--format", "csv", "--csv-totals", "-o", self.csv_totals)
        self.months = self.run_months()
        self.lines = [s["values"] for s in self.trace
                      if s["section"] != 1 and s["values"].get("nrwLinha")]

    def run_months(self):
        values = self.trace[0]["values"]
        return [values[f"nrwMes{k}"] for k in range(1, int(values["nrwMeses"]) + 1)]

    def value_lines(self):
        return [line for line in self.lines if line["nrwLinha"] in ("indicador", "detalhe")]

    def figure_lines(self):
        """Every row of figures: the groups' and the subtotals'."""
        return [line for line in self.lines
                if line["nrwLinha"] in ("indicador", "detalhe") + SUBTOTALS]

    def data_rows(self, subtotals=False):
        """The rows the data sheet and the CSV must hold, from the trace; with `subtotals`
        the subtotals' too, each row ending with what it totals."""
        rows = []
        for line in self.figure_lines() if subtotals else self.value_lines():
            for k, month in enumerate(self.months, start=1):
                row = (line.get("nrwEmpresa", ""), line.get("nrwEmpresaNome", ""),
                       line.get("nrwEstab", ""), line.get("nrwEstabNome", ""),
                       line.get("nrwUnidade", ""), line.get("nrwUnidadeNome", ""),
                       int(line["nrwTipo"]), line["nrwTitulo"].rstrip(" "),
                       month + "-01", float(line.get(f"nrwV{k}") or 0))
                rows.append(row + (line.get("nrwSubtotal", ""),) if subtotals else row)
        return rows


RUNS = {}


def setUpModule():
    folder = tempfile.mkdtemp(prefix="nrw-sheets-")
    RUNS["folder"] = folder
    database = os.path.join(folder, "payroll.db")
    nrw("demo-db", "-o", database)
    for level in (1, 2, 3):
        RUNS[level] = Run(folder, database, level)


def tearDownModule():
    shutil.rmtree(RUNS["folder"], ignore_errors=True)


def cell_text(value):
    return "" if value is None else str(value)


def sheet_data_rows(sheet, columns=10):
    rows = []
    for row in sheet.iter_rows(min_row=2, max_col=columns, values_only=True):
        rows.append((cell_text(row[0]), cell_text(row[1]), cell_text(row[2]), cell_text(row[3]),
                     cell_text(row[4]), cell_text(row[5]), row[6], row[7],
                     row[8].date().isoformat(), row[9]) + tuple(row[10:]))
    return rows


class TraceAgreesWithPrint(unittest.TestCase):
    def test_machine_values_are_the_printed_figures(self):
        for level in (1, 2, 3):
            for line in RUNS[level].value_lines():
                for k in range(1, len(RUNS[level].months) + 1):
                    printed = line.get(f"C{k + 1}", "")
                    machine = line.get(f"nrwV{k}", "")
                    self.assertEqual(printed == "", machine == "", (line, k))
                    if not printed:
                        continue
                    # Hours print as hours and minutes, the minutes rounded.
                    tolerance = 1 / 120 + 1e-9 if line["nrwMedida"] == "horas" else 0.005
                    self.assertAlmostEqual(printed_number(printed, line["nrwMedida"]),
                                           float(machine), delta=tolerance, msg=(line, k))


class XlsxByOpenpyxl(unittest.TestCase):
    def test_report_sheet_values_are_numbers_formatted_by_measure_and_folded_by_group(self):
        for level in (1, 2, 3):
            run = RUNS[level]
            sheet = openpyxl.load_workbook(run.xlsx)["Relatório"]
            self.assertEqual(sheet.sheet_properties.outlinePr.summaryBelow, False)
            rows = list(sheet.iter_rows())
            head = next(i for i, r in enumerate(rows) if r[0].value == "Indicador")
            self.assertEqual(sheet.freeze_panes, f"B{head + 2}")
            self.assertEqual(rows[head][len(run.months) + 1].value, "Total Período")
            body = rows[head + 1:]
            at = 0
            for row in body:
                level_of_row = sheet.row_dimensions[row[0].row].outlineLevel
                line = run.lines[at]
                if (level_of_row == 0 and row[0].font.b
                        and row[0].value != line["nrwTitulo"].rstrip(" ")):
                    continue  # the sheet's own company heading: no line of the report
                at += 1
                self.assertEqual(row[0].value, line["nrwTitulo"].rstrip(" "))
                kind = line["nrwLinha"]
                if kind in ("grupo", "total"):
                    self.assertEqual(level_of_row, max(0, int(line["nrwNivel"]) - 1),
                                     row[0].value)
                    self.assertEqual(bool(row[0].font.b), kind == "grupo", row[0].value)
                    continue
                # A subtotal's rows fold under its group: level 1 a company's, 2 an
                # establishment's, 0 the whole report's.
                self.assertEqual(level_of_row,
                                 int(line["nrwNivel"]) if kind in SUBTOTALS else level,
                                 row[0].value)
                self.assertEqual(bool(row[0].font.b), kind in SUBTOTALS, row[0].value)
                self.check_period_formula(row, line, len(run.months))
                for k in range(1, len(run.months) + 1):
                    cell = row[k]
                    machine = line.get(f"nrwV{k}", "")
                    if not machine:
                        self.assertIsNone(cell.value, (row[0].value, k))
                        continue
                    self.assertEqual(cell.data_type, "n")
                    self.assertEqual(cell.number_format, FORMATS[line["nrwMedida"]])
                    self.assertAlmostEqual(cell.value, float(machine), places=6)
            self.assertEqual(at, len(run.lines))

    def check_period_formula(self, row, line, months):
        """The period cell holds the formula of the line's rule over its own month cells (or,
        for a ratio, over period cells of its group), formatted by its measure."""
        cell = row[months + 1]
        rule = line["nrwRegra"]
        number = row[0].row
        last = openpyxl.utils.get_column_letter(months + 1)
        if rule == "media:":
            self.assertIsNone(cell.value, line)
            return
        self.assertEqual(cell.data_type, "f", line)
        if rule == "soma":
            self.assertEqual(cell.value, f"=SUM(B{number}:{last}{number})")
        elif rule.startswith("media:"):
            counted = rule[len("media:"):].split(",")
            self.assertTrue(cell.value.startswith("=SUM("), cell.value)
            self.assertTrue(cell.value.endswith(f")/{len(counted)}"), cell.value)
        else:
            self.assertTrue(rule.startswith("razao:"), rule)
            self.assertRegex(cell.value, r"^=IF\(\(.+\)=0,\"\",\(.+\)/\(.+\)(\*[0-9.]+)?\)$")
        measure = line["nrwMedida"]
        expected = (FORMATS[measure] if rule == "soma" or measure != "contagem" else "0.00")
        self.assertEqual(cell.number_format, expected, line)

    def test_data_sheet_is_a_table_of_every_row(self):
        for level in (2, 3):
            run = RUNS[level]
            sheet = openpyxl.load_workbook(run.xlsx)["Dados"]
            expected = run.data_rows()
            self.assertGreater(len(expected), 100)
            self.assertEqual(sheet_data_rows(sheet), expected)
            self.assertEqual(list(sheet.tables.values())[0].ref, f"A1:J{len(expected) + 1}")
            self.assertEqual(sheet.freeze_panes, "A2")

    def test_totals_sheet_holds_the_data_rows_and_the_subtotals(self):
        for level in (1, 3):
            run = RUNS[level]
            book = openpyxl.load_workbook(run.xlsx)
            self.assertEqual(book.sheetnames, ["Relatório", "Dados", "Totais", "Parâmetros"])
            sheet = book["Totais"]
            expected = run.data_rows(subtotals=True)
            self.assertGreater(len([r for r in expected if r[-1]]), 100)
            rows = [r[:-1] + (cell_text(r[-1]),) for r in sheet_data_rows(sheet, 11)]
            self.assertEqual(rows, expected)
            table = list(sheet.tables.values())[0]
            self.assertEqual(table.name, "Totais")
            self.assertEqual(table.ref, f"A1:K{len(expected) + 1}")
            self.assertEqual(table.tableColumns[-1].name, "Subtotal")


def report_csv(run, xlsx, name):
    """The report sheet of `xlsx` as LibreOffice recalculates and writes it: rows of texts."""
    out = os.path.join(run.folder, name)
    os.makedirs(out, exist_ok=True)
    soffice(run.folder, "--convert-to",
            "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1",
            "--outdir", out, xlsx)
    stem = os.path.splitext(os.path.basename(xlsx))[0]
    with open(os.path.join(out, f"{stem}-Relatório.csv"), encoding="utf-8") as report:
        return list(csv.reader(report))


class PeriodFormulasByLibreOffice(unittest.TestCase):
    def test_recalculated_period_cells_are_the_cached_values_and_the_reports_figures(self):
        for level in (1, 2, 3):
            run = RUNS[level]
            cached = openpyxl.load_workbook(run.xlsx, data_only=True)["Relatório"]
            formulas = openpyxl.load_workbook(run.xlsx)["Relatório"]
            recalculated = report_csv(run, run.xlsx, f"lo-recalc-{level}")
            column = len(run.months) + 1
            lines = iter(run.figure_lines())
            checked, largest = 0, 0.0
            for row in formulas.iter_rows():
                if row[column].data_type != "f":
                    continue
                number = row[0].row
                line = next(lines)
                while line["nrwTitulo"].rstrip(" ") != row[0].value:
                    line = next(lines)
                value = cached.cell(row=number, column=column + 1).value
                text = recalculated[number - 1][column]
                if text == "":
                    # A ratio over zero: empty, as the report leaves it blank.
                    self.assertEqual(value, "", (level, line))
                    self.assertEqual(line.get("nrwTotal", ""), "", (level, line))
                    continue
                # To the cent: LibreOffice's figure and the cached one; the report's is the
                # cached one rounded to the cent (half away from zero, as its masks round).
                self.assertAlmostEqual(float(text), value, delta=0.005,
                                       msg=(level, line["nrwTitulo"], text, value))
                self.assertAlmostEqual(value, float(line.get("nrwTotal") or 0),
                                       delta=0.005 + 1e-9, msg=(level, line["nrwTitulo"], value))
                largest = max(largest, abs(float(text) - value))
                checked += 1
            self.assertGreater(checked, 100)
            print(f"level {level}: {checked} period cells recalculated, largest difference "
                  f"from the cached values {largest:.2g}", file=sys.stderr)

    def test_a_corrected_month_cell_recomputes_the_period_cell(self):
        run = RUNS[1]
        sheet = openpyxl.load_workbook(run.xlsx)["Relatório"]
        column = len(run.months) + 1
        row = next(r for r in sheet.iter_rows()
                   if r[column].data_type == "f" and r[column].value.startswith("=SUM(B")
                   and ")/" not in r[column].value and r[1].value is not None)
        number = row[0].row
        corrected = os.path.join(run.folder, "corrected.xlsx")
        # The month cell B of that row gets 1000 more, its cached period value left alone.
        with zipfile.ZipFile(run.xlsx) as source, zipfile.ZipFile(corrected, "w") as target:
            for item in source.infolist():
                data = source.read(item.filename)
                if item.filename == "xl/worksheets/sheet1.xml":
                    text = data.decode("utf-8")
                    pattern = re.compile(rf'(<c r="B{number}"[^>]*><v>)([^<]+)(</v>)')
                    self.assertIsNotNone(pattern.search(text))
                    text = pattern.sub(lambda m: m.group(1) + repr(float(m.group(2)) + 1000) +
                                       m.group(3), text, count=1)
                    data = text.encode("utf-8")
                target.writestr(item, data)
        cached = openpyxl.load_workbook(run.xlsx, data_only=True)["Relatório"]
        before = cached.cell(row=number, column=column + 1).value
        after = float(report_csv(run, corrected, "lo-corrected")[number - 1][column])
        self.assertAlmostEqual(after, before + 1000, places=6)


class XlsxByLibreOffice(unittest.TestCase):
    def test_every_sheet_converted_to_csv_holds_the_run_figures(self):
        run = RUNS[3]
        out = os.path.join(run.folder, "lo-xlsx")
        os.makedirs(out, exist_ok=True)
        # Comma-separated UTF-8, values rather than as shown, every sheet to a file of its own.
        soffice(run.folder, "--convert-to",
                "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1",
                "--outdir", out, run.xlsx)
        stem = os.path.splitext(os.path.basename(run.xlsx))[0]
        with open(os.path.join(out, f"{stem}-Dados.csv"), encoding="utf-8") as data:
            rows = list(csv.reader(data))[1:]
        expected = run.data_rows()
        self.assertEqual(len(rows), len(expected))
        for got, want in zip(rows, expected):
            self.assertEqual(tuple(got[:6]), want[:6])
            self.assertEqual(int(got[6]), want[6])
            self.assertEqual(got[7], want[7])
            self.assertAlmostEqual(float(got[9]), want[9], places=6, msg=got)
        with open(os.path.join(out, f"{stem}-Relatório.csv"), encoding="utf-8") as report:
            report_rows = [r for r in csv.reader(report) if r and r[0]]
        by_title = collections.defaultdict(list)
        for row in report_rows:
            by_title[row[0]].append(row[1:1 + len(run.months)])
        for line in run.figure_lines():
            values = by_title[line["nrwTitulo"].rstrip(" ")].pop(0)
            for k, text in enumerate(values, start=1):
                machine = line.get(f"nrwV{k}", "")
                if machine:
                    self.assertAlmostEqual(float(text), float(machine), places=6)
                else:
                    self.assertEqual(text, "")
        with open(os.path.join(out, f"{stem}-Parâmetros.csv"), encoding="utf-8") as parameters:
            names = [r[0] for r in csv.reader(parameters)][1:]
        self.assertIn("pQuebra", names)
        self.assertIn("pDataInicial", names)


def read_csv(path, delimiter, decimal):
    with open(path, encoding="utf-8-sig", newline="") as f:
        reader = csv.reader(f, delimiter=delimiter)
        head = next(reader)
        rows = [(*r[:6], int(r[6]), r[7], r[8], float(r[9].replace(decimal, ".")), *r[10:])
                for r in reader]
    return head, rows


class CsvReadBack(unittest.TestCase):
    def test_python_reads_the_rows_in_both_locales(self):
        run = RUNS[3]
        with open(run.csv_br, "rb") as f:
            self.assertTrue(f.read(3) == b"\xef\xbb\xbf")
        with open(run.csv_us, "rb") as f:
            self.assertFalse(f.read(3) == b"\xef\xbb\xbf")
        head, br = read_csv(run.csv_br, ";", ",")
        self.assertEqual(head[0], "Empresa")
        _, us = read_csv(run.csv_us, ",", ".")
        self.assertEqual(br, run.data_rows())
        self.assertEqual(us, run.data_rows())
        # With the subtotals: their rows too, in print order, marked in a last column.
        head, totals = read_csv(run.csv_totals, ";", ",")
        self.assertEqual(head[-1], "Subtotal")
        self.assertEqual(totals, run.data_rows(subtotals=True))

    def test_libreoffice_reads_the_brazilian_csv_as_numbers_and_dates(self):
        run = RUNS[3]
        out = os.path.join(run.folder, "lo-csv")
        os.makedirs(out, exist_ok=True)
        # ';' separated, '"' quoted, UTF-8, from line 1, the unit codes (column 5) as text,
        # language pt-BR (1046).
        soffice(run.folder, "--infilter=CSV:59,34,76,1,5/2,1046", "--convert-to", "xlsx",
                "--outdir", out, run.csv_br)
        sheet = openpyxl.load_workbook(os.path.join(out, os.path.basename(run.csv_br)[:-4] +
                                                    ".xlsx")).active
        rows = []
        for row in sheet.iter_rows(min_row=2, values_only=True):
            self.assertIsInstance(row[9], (int, float), row)
            self.assertIsInstance(row[8], datetime.datetime, row)
            rows.append((cell_text(row[0]), cell_text(row[1]), cell_text(row[2]),
                         cell_text(row[3]), cell_text(row[4]), cell_text(row[5]), row[6],
                         row[7], row[8].date().isoformat(), float(row[9])))
        expected = run.data_rows()
        self.assertEqual(len(rows), len(expected))
        self.assertEqual(rows, expected)


class UnitsAddUpToEstablishments(unittest.TestCase):
    def test_level3_data_summed_over_units_is_the_level2_data(self):
        def sums(run):
            total = collections.defaultdict(float)
            for line in run.value_lines():
                if int(line["nrwTipo"]) in NOT_ADDED:
                    continue
                for k, month in enumerate(run.months, start=1):
                    key = (line["nrwEmpresa"], line["nrwEstab"], line["nrwTipo"],
                           line["nrwTitulo"].rstrip(" "), month)
                    total[key] += float(line.get(f"nrwV{k}") or 0)
            return {k: round(v, 2) for k, v in total.items() if round(v, 2) != 0}

        units, establishments = sums(RUNS[3]), sums(RUNS[2])
        self.assertGreater(len(establishments), 100)
        differing = {k: (units.get(k), establishments.get(k))
                     for k in set(units) | set(establishments)
                     if units.get(k) != establishments.get(k)}
        self.assertEqual(differing, {})


if __name__ == "__main__":
    NRW = sys.argv.pop(1)
    unittest.main(verbosity=2)
