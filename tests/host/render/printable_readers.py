#!/usr/bin/env python3
"""The printable report checked with the programs people open it in.

Makes a small demo payroll, gives one company and one establishment names that must be
escaped or repaired (markup, quotes, a byte that is not UTF-8, a control character), runs
`nrw run` for the same period as jsonl (the values the text renderer prints), text, and
pdf or html, and checks:

  pdf   pdfinfo's page count and metadata, pdffonts (every font embedded), and
        pdftotext -layout page by page: every page has its heading, and every group line
        and indicator row with all its values, the period column's too, stands on one page,
        in print order; a page that continues a group repeats its opening line, one that
        continues a subtotal its closing line; the table of twelve months and the period
        column fits the page width at level 3, and a shorter period gives a narrower table
        (pdftotext -bbox).
  html  headless Chromium through chromedriver: no console message, no request beyond
        the file itself, no script; the DOM's rows hold the same titles and values; and
        printed by Chromium to PDF: A4 landscape, a page per asked page end, each headed by
        the company, the emission date and the months.

    printable_readers.py pdf|html NRW_BINARY
"""
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

PERIOD = ["-p", "pDataInicial=01/01/2025", "-p", "pDataFinal=31/12/2025",
          "-p", "pDataEmissao=15/01/2026"]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def clean(text):
    """What the renderers show for a text: control characters become U+FFFD, tabs blanks."""
    out = []
    for c in text:
        if c == "\t":
            out.append(" ")
        elif ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F:
            out.append("\ufffd")
        else:
            out.append(c)
    return "".join(out)


def squeeze(text):
    return " ".join(text.split())


class Run:
    def __init__(self, nrw, work):
        self.nrw = nrw
        self.work = work
        self.db = os.path.join(work, "payroll.db")
        subprocess.run([nrw, "demo-db", "-o", self.db, "--employees", "150", "--companies", "2"],
                       check=True, stdout=subprocess.DEVNULL)
        with sqlite3.connect(self.db) as connection:
            # The first company and its first establishment get names to escape and repair.
            connection.execute(
                "UPDATE Empresa SET NomeEmpresa = 'Coop <b>&\"'' ' || CAST(X'FF' AS TEXT) || "
                "char(1) || ' fim' WHERE CodigoEmpresa = (SELECT MIN(CodigoEmpresa) FROM Empresa)")
            connection.execute(
                "UPDATE ESTAB SET NomeEstab = 'Matriz <i>' WHERE CodigoEmpresa = "
                "(SELECT MIN(CodigoEmpresa) FROM Empresa) AND CodigoEstab = "
                "(SELECT MIN(CodigoEstab) FROM ESTAB)")

    def output(self, fmt, params, name):
        path = os.path.join(self.work, name + "." + fmt)
        subprocess.run([self.nrw, "run", "--db", self.db, "--format", fmt, "-o", path]
                       + PERIOD + params, check=True)
        return path

    def lines(self, params, name):
        """The report lines as the text renderer prints them: (kind, title, [values])."""
        path = self.output("jsonl", params, name)
        text = clean(open(self.output("text", params, name), encoding="utf-8",
                          errors="replace").read())
        lines = []
        with open(path, encoding="utf-8") as trace:
            for record in map(json.loads, trace):
                values = record["values"]
                if record["section"] == 10:
                    lines.append(("group", clean(values["C14"]).strip(), []))
                elif record["section"] == 11:
                    months = int(values["nrwMeses"])
                    cells = [clean(values.get("C%d" % k, "")) for k in range(2, months + 2)]
                    # The period column, after the months.
                    if values.get("nrwColunaTotal") == "1":
                        cells.append(clean(values.get("C15", "")))
                    lines.append(("row", clean(values["C1"]).strip(), cells))
        check(lines, "the run printed no line")
        for kind, title, cells in lines:
            # The text renderer printed the same titles and values.
            check(title in text and all(c in text for c in cells), "text output lacks " + title)
        return lines


def pdf_pages(path):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], check=True,
                          capture_output=True, text=True).stdout
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return [[line for line in page.splitlines() if line.strip()] for page in pages]


def pdf_info(path):
    info = subprocess.run(["pdfinfo", path], check=True, capture_output=True, text=True).stdout
    return dict(line.split(":", 1) for line in info.splitlines() if ":" in line)


def word_right_edges(path, below=0):
    """The right edges of the words whose top lies below `below` points from the top."""
    html = subprocess.run(["pdftotext", "-bbox", path, "-"], check=True, capture_output=True,
                          text=True).stdout
    return [float(x) for y, x in re.findall(r'yMin="([0-9.]+)" xMax="([0-9.]+)"', html)
            if float(y) > below]


def check_pdf(run):
    # Groups flow from page to page, so some page continues a group.
    params = ["-p", "pQuebra=2", "-p", "pQuebraPag=1"]
    expected = run.lines(params, "level2")
    path = run.output("pdf", params, "level2")

    info = pdf_info(path)
    pages = pdf_pages(path)
    check(int(info["Pages"]) == len(pages),
          "pdfinfo counts %s pages, pdftotext %d" % (info["Pages"], len(pages)))
    check(info["Title"].strip() == "Indicadores Econômicos e Sociais", "title: " + info["Title"])
    check(info.get("Producer", "").strip(), "no producer")
    check(info.get("CreationDate", "").strip(), "no creation date")
    check("841.89 x 595.28" in info["Page size"], "not A4 landscape: " + info["Page size"])

    fonts = subprocess.run(["pdffonts", path], check=True, capture_output=True,
                           text=True).stdout.splitlines()[2:]
    check(fonts, "pdffonts lists no font")
    for font in fonts:
        columns = font.split()
        check(columns[-5] == "yes", "font not embedded: " + font)
        check("DejaVu" in columns[0], "not a DejaVu font: " + font)

    # Every page: heading, title, period, months; then the lines in print order.
    at = 0
    continued = 0
    for number, page in enumerate(pages, 1):
        head = "\n".join(page[:6])
        for piece in ["Página %d de %d" % (number, len(pages)), "Emissão: 15/01/2026",
                      "Indicadores Econômicos e Sociais", "Competência: 01/2025 a 12/2025",
                      "janeiro", "dezembro", "Total", "Período"]:
            check(piece in head, "page %d heading lacks %r" % (number, piece))
        body = [squeeze(line) for line in page]
        for line in body:
            if line.endswith("(continuação)"):
                continued += 1
                check(line[:-len(" (continuação)")] in
                      [t for kind, t, _ in expected[:at] if kind == "group"],
                      "page %d continues a group that was not opened: %s" % (number, line))
        position = 0
        while at < len(expected):
            kind, title, cells = expected[at]
            wanted = squeeze(" ".join([title] + [c for c in cells if c]))
            try:
                position = body.index(wanted, position) + 1
            except ValueError:
                break
            at += 1
        check(at > 0 and position > 0, "page %d holds no expected line" % number)
    check(at == len(expected), "line %d not found in the PDF: %r" % (at, expected[at:at + 1]))
    check(continued > 0, "no page continues a group: the test data should make one")
    check(any(line.startswith("Total da") and line.endswith("(continuação)")
              for page in pages for line in map(squeeze, page)),
          "no page continues a subtotal: the test data should make one")
    check(any("Coop <b>&\"' \ufffd\ufffd fim" in line for page in pages for line in page),
          "company name not shown with its bytes replaced")

    # A page end after every establishment: each one begins a page, and fits on it; its
    # company's subtotal follows the last one, the grand total begins a page of its own.
    ends = pdf_pages(run.output("pdf", ["-p", "pQuebra=2", "-p", "pQuebraPag=2"], "ends"))
    establishments = sum(1 for kind, title, _ in expected if title.startswith("Filial:"))
    firsts = [squeeze(page[5]) for page in ends]
    check(sum(1 for first in firsts if first.startswith("Filial:")) == establishments,
          "%d establishments with a page end each begin %r" % (establishments, firsts))
    check(any(first.startswith("Total Geral") for first in firsts),
          "the grand total begins no page: %r" % firsts)
    for number, first in enumerate(firsts, 1):
        check(first.startswith(("Filial:", "Total Geral", "Total da")),
              "page %d begins with no group of its own: %r" % (number, first))

    # Twelve months and the period column fit the page, also at level 3 where the titles and
    # the subtotals' figures are widest; three months make a narrower table.
    edges = word_right_edges(path)
    check(max(edges) <= 841.89 - 28, "a word runs into the right margin: %.1f" % max(edges))
    units = run.lines(["-p", "pQuebra=3"], "level3")
    units_pdf = run.output("pdf", ["-p", "pQuebra=3"], "level3")
    check(max(word_right_edges(units_pdf)) <= 841.89 - 28, "level 3 runs into the right margin")
    printed = [squeeze(line) for page in pdf_pages(units_pdf) for line in page]
    at = 0
    for kind, title, cells in units:
        wanted = squeeze(" ".join([title] + [c for c in cells if c]))
        while at < len(printed) and printed[at] != wanted:
            at += 1
        check(at < len(printed), "level 3 line not found whole in the PDF: %r" % wanted)
    short = run.output("pdf", ["-p", "pQuebra=2", "-p", "pDataFinal=31/03/2025",
                               "-p", "pCodigoEmpresa=1-2"], "short")
    for number, page in enumerate(pdf_pages(short), 1):
        check("Competência: 01/2025 a 03/2025" in page[2] and "Empresas: 1-2" in page[2],
              "page %d of a filtered run lacks its period or filter: %r" % (number, page[2]))
    # Below the page heading (its right-aligned texts stand at the margin), the table's
    # rightmost column ends further left.
    heading = 60
    check(max(word_right_edges(path, heading)) > max(word_right_edges(short, heading)) + 100,
          "a three-month table is not narrower than a twelve-month one")


def check_html(run):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    params = ["-p", "pQuebra=3", "-p", "pQuebraPag=1"]
    expected = run.lines(params, "level3")
    path = run.output("html", params, "level3")
    url = "file://" + os.path.abspath(path)

    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ["--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + os.path.join(run.work, "profile")]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    try:
        driver.get(url)
        console = driver.get_log("browser")
        check(not console, "console messages: %r" % console)
        requests = []
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            # Requests of the report's page (the browser's own start page makes others).
            if (message["method"] == "Network.requestWillBeSent"
                    and message["params"].get("documentURL") == url):
                requests.append(message["params"]["request"]["url"])
        check(requests, "no request seen at all: the performance log is not working")
        outside = [r for r in requests if r != url]
        check(not outside, "requests beyond the file: %r" % outside)

        check(driver.execute_script("return document.documentElement.lang") == "pt-BR", "lang")
        check(driver.execute_script("return document.scripts.length") == 0, "a script ran")
        check(driver.execute_script("return document.querySelectorAll('b, i').length") == 0,
              "markup from the database became elements")
        rows = driver.execute_script("""
            return Array.from(document.querySelectorAll('tbody tr')).map(tr => [
              tr.classList.contains('opening') || tr.classList.contains('closing') ? 'group' : 'row',
              tr.querySelector('th').textContent,
              Array.from(tr.querySelectorAll('td:not(.tendencia)')).map(td => td.textContent),
              tr.querySelectorAll('td.tendencia svg').length,
              tr.classList.contains('detail')]);""")
        got = [(kind, title, cells) for kind, title, cells, _, _ in rows]
        check(got == [tuple(line) for line in expected],
              "DOM rows differ from the text output; first difference at %d" %
              next((i for i, (a, b) in enumerate(zip(got, expected)) if a != tuple(b)),
                   min(len(got), len(expected))))
        for kind, title, _, svgs, main in rows:
            check(svgs == (1 if main else 0), "sparkline count for " + title)
        # One per company, and the grand total's.
        groups = sum(1 for kind, title, _ in expected
                     if title.startswith("Total da Empresa") or title == "Total Geral")
        check(driver.execute_script("return document.querySelectorAll('tbody').length") == groups,
              "not one tbody per group")
        period = driver.execute_script(
            "return document.querySelector('thead tr.meses th.periodo').textContent")
        check(period == "TotalPeríodo", "period column heading: %r" % period)
        months = driver.execute_script(
            "return Array.from(document.querySelector('thead tr.meses').querySelectorAll("
            "'th[scope=col] time')).map(t => t.firstChild.textContent)")
        check(months[0] == "janeiro" and months[-1] == "dezembro" and len(months) == 12,
              "month heading: %r" % months)
    finally:
        driver.quit()

    # Printed by the browser: A4 landscape, a page per establishment when the run ends a page
    # after each, every page headed by the company and the months; without the subtotals,
    # whose rows would run over the last establishment's page.
    params = ["-p", "pQuebra=2", "-p", "pQuebraPag=2", "-p", "pSubtotais=2"]
    establishments = [t for kind, t, _ in run.lines(params, "ends") if t.startswith("Filial:")]
    html = run.output("html", params, "ends")
    printed = os.path.join(run.work, "printed.pdf")
    subprocess.run([options.binary_location, "--headless", "--disable-gpu", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--user-data-dir=" + os.path.join(run.work, "print"),
                    "--no-pdf-header-footer", "--print-to-pdf=" + printed]
                   + (["--no-sandbox"] if os.geteuid() == 0 else [])
                   + ["file://" + os.path.abspath(html)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    info = pdf_info(printed)
    width, height = [float(x) for x in info["Page size"].split()[0:3:2]]
    check(abs(width - 841.9) < 1 and abs(height - 595.3) < 1,
          "printed HTML is not A4 landscape: " + info["Page size"])
    pages = pdf_pages(printed)
    check(len(pages) == len(establishments),
          "printed HTML: %d pages for %d establishments" % (len(pages), len(establishments)))
    for number, (page, establishment) in enumerate(zip(pages, establishments), 1):
        text = "\n".join(page)
        for piece in ["Emissão: 15/01/2026", "janeiro", "dezembro", establishment]:
            check(piece in text, "printed HTML page %d lacks %r" % (number, piece))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("pdf", "html"):
        fail(__doc__)
    work = tempfile.mkdtemp(prefix="nrw-print-")
    try:
        run = Run(os.path.abspath(sys.argv[2]), work)
        check_pdf(run) if sys.argv[1] == "pdf" else check_html(run)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
