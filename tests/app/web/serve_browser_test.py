#!/usr/bin/env python3
"""nrw serve in a real browser: headless Chromium driven by Selenium against a server on a
free loopback port, on a demo payroll large enough for a run to be cancelled while it runs.

    serve_browser_test.py --nrw build/bin/nrw [--screenshots docs/images]
"""
import argparse
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import openpyxl

from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as expected
from selenium.webdriver.support.ui import Select, WebDriverWait

NRW = None
SCREENSHOTS = None
WAIT_SECONDS = 60


class Server:
    """nrw serve on a port the system picks, stopped (and waited for) at the end."""

    def __init__(self, nrw, database, folder):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"))
        self.process = subprocess.Popen(
            [nrw, "serve", "--db", database, "--listen", "127.0.0.1:0", "--today", "2025-06-01",
             "--max-runs", "2"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], 30)
        line = self.process.stdout.readline() if ready else ""
        if "http://" not in line:
            self.stop()
            raise RuntimeError("nrw serve did not start: " + line + self.process.stderr.read())
        self.url = line[line.index("http://"):].split()[0].rstrip("/")
        self.presets = os.path.join(folder, "config", "nrw", "presets")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)


def start_browser(folder, downloads, language="pt-BR"):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ["--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + os.path.join(folder, "profile"),
                     "--window-size=1500,1100", "--lang=" + language]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
        "intl.accept_languages": language + "," + language.split("-")[0],
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
    })
    # The console, to see that every request of a page was answered.
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    return driver


def shoot(driver, folder, name, height=None):
    """With a folder: the page, as tall as it is (or `height`), for the README."""
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    tall = height or driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(1500, tall + 140)
    driver.save_screenshot(os.path.join(folder, name))
    driver.set_window_size(1500, 1100)


class ServeInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="nrw-web-")
        cls.downloads = os.path.join(cls.folder, "downloads")
        os.makedirs(cls.downloads)
        cls.database = os.path.join(cls.folder, "payroll.db")
        # Large enough that a run at the unit level takes a few seconds.
        subprocess.run([NRW, "demo-db", "-o", cls.database, "--employees", "8000",
                        "--from", "2024-01", "--to", "2024-12"], check=True, timeout=120,
                       stdout=subprocess.DEVNULL)
        cls.server = Server(NRW, cls.database, cls.folder)
        try:
            cls.driver = start_browser(cls.folder, cls.downloads)
        except Exception:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def wait(self, condition, seconds=WAIT_SECONDS):
        # A page being replaced leaves stale elements behind for a moment.
        return WebDriverWait(self.driver, seconds,
                             ignored_exceptions=[StaleElementReferenceException]).until(condition)

    def open_form(self):
        self.driver.get(self.server.url + "/")
        return self.wait(expected.presence_of_element_located((By.ID, "report-form")))

    def field(self, name):
        return self.driver.find_element(By.ID, "f-" + name)

    def type_into(self, name, text):
        element = self.field(name)
        element.click()
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys(text)

    def leave(self, name):
        self.field(name).click()
        self.field(name).send_keys(Keys.TAB)

    def message_at(self, name):
        return self.driver.find_element(By.ID, "m-" + name).text

    def run_form(self, grouping, first, last):
        Select(self.field("pQuebra")).select_by_value(grouping)
        self.type_into("pDataInicial", first)
        self.type_into("pDataFinal", last)
        self.driver.find_element(By.ID, "run").click()
        return self.wait(expected.presence_of_element_located((By.ID, "run")))

    def shoot(self, name, height=None):
        shoot(self.driver, SCREENSHOTS, name, height)

    def test_reversed_age_band_is_refused_next_to_its_item_and_nothing_runs(self):
        self.open_form()
        self.type_into("pFaixaId1", "30")
        self.type_into("pFaixaId2", "20")
        self.leave("pFaixaId2")
        # The bands are checked when the focus leaves the last of them.
        time.sleep(0.3)
        self.assertEqual(self.message_at("pFaixaId1"), "")
        self.leave("pFaixaId8")
        expected_message = "A Faixa Etária 1 não pode ser superior a Faixa 2!"
        self.wait(lambda d: self.message_at("pFaixaId1") == expected_message)
        self.shoot("form-refused.png")

        # Mended, the message goes when the item that raised it is left again.
        self.type_into("pFaixaId1", "0")
        self.leave("pFaixaId8")
        self.wait(lambda d: self.message_at("pFaixaId1") == "")

        # Sent reversed anyway: the form comes back with the message and no run starts.
        self.type_into("pFaixaId1", "30")
        self.driver.find_element(By.ID, "run").click()
        self.wait(lambda d: self.message_at("pFaixaId1") == expected_message)
        self.assertEqual(self.driver.find_elements(By.ID, "run-progress"), [])
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "section#run"), [])
        self.assertEqual(self.field("pFaixaId1").get_attribute("value"), "30")

    def test_a_run_shows_its_rows_and_month_heads_and_its_downloads(self):
        self.open_form()
        self.shoot("form.png")
        self.run_form("2", "01/01/2024", "01/12/2024")
        frame = self.wait(expected.presence_of_element_located((By.ID, "report-frame")))
        self.driver.switch_to.frame(frame)
        text = self.wait(expected.presence_of_element_located((By.TAG_NAME, "table"))) and \
            self.driver.find_element(By.TAG_NAME, "body").text
        self.driver.switch_to.default_content()
        for expected_text in ["Indicadores Econômicos e Sociais", "janeiro", "junho", "dezembro",
                              "Funcionários no Ultimo dia do Mês", "Admissões no Mês",
                              "Filial: 0001-"]:
            self.assertIn(expected_text, text)
        self.shoot("report.png", height=900)

        links = {link.text: link for link in
                 self.driver.find_elements(By.CSS_SELECTOR, "nav.downloads a[download]")}
        self.assertEqual(sorted(links), ["CSV (.csv)", "Excel (.xlsx)", "HTML (.html)",
                                         "JSON Lines (.jsonl)", "PDF (.pdf)", "Texto (.txt)"])
        links["PDF (.pdf)"].click()
        with open(self.downloaded("kvrIndicadores.pdf"), "rb") as file:
            self.assertEqual(file.read(5), b"%PDF-")
        pdftotext = shutil.which("pdftotext")
        if pdftotext:
            pdf_text = subprocess.run([pdftotext, "-l", "1", self.downloaded("kvrIndicadores.pdf"),
                                       "-"], check=True, capture_output=True, text=True,
                                      timeout=60).stdout
            self.assertIn("Indicadores Econômicos e Sociais", pdf_text)

        links["Excel (.xlsx)"].click()
        workbook = openpyxl.load_workbook(self.downloaded("kvrIndicadores.xlsx"), read_only=True)
        # A run at level 2 of companies of several establishments has subtotals.
        self.assertEqual(workbook.sheetnames, ["Relatório", "Dados", "Totais", "Parâmetros"])
        workbook.close()

        links["JSON Lines (.jsonl)"].click()
        with open(self.downloaded("kvrIndicadores.jsonl"), encoding="utf-8") as file:
            sections = [json.loads(line) for line in file]
        self.assertGreater(len(sections), 10)
        self.assertEqual(set(sections[0]), {"page", "section", "values"})
        self.assertEqual(sections[0]["section"], 1)
        self.assertIn("Funcionários no Ultimo dia do Mês",
                      [s["values"].get("C1") for s in sections])

    def downloaded(self, name):
        """The path of a download once the browser has finished writing it."""
        path = os.path.join(self.downloads, name)
        self.wait(lambda d: os.path.exists(path) and not os.path.exists(path + ".crdownload"))
        return path

    def test_a_long_run_can_be_cancelled(self):
        self.open_form()
        self.run_form("3", "01/01/2024", "01/12/2024")
        cancel = self.wait(expected.element_to_be_clickable((By.ID, "cancel")))
        cancel.click()
        status = self.wait(lambda d: d.find_element(By.ID, "status")
                           if "cancelada" in d.find_element(By.ID, "status").text else False)
        self.assertEqual(status.text, "A execução foi cancelada.")
        self.assertEqual(self.driver.find_elements(By.ID, "report"), [])

    def test_a_preset_is_saved_and_loaded_again(self):
        self.open_form()
        Select(self.field("pQuebra")).select_by_value("3")
        self.type_into("pCodigoEmpresa", "1;2")
        self.type_into("pDataInicial", "01/03/2024")
        self.driver.find_element(By.ID, "preset-name").send_keys("trimestre")
        self.driver.find_element(By.ID, "save-preset").click()
        notice = self.wait(expected.presence_of_element_located((By.ID, "notice")))
        self.assertEqual(notice.text, "Predefinição salva.")
        with open(os.path.join(self.server.presets, "trimestre.json"), encoding="utf-8") as file:
            saved = json.load(file)
        self.assertEqual(saved["report"], "kvrIndicadores")
        self.assertEqual(saved["parameters"]["pDataInicial"], "2024-03-01")

        self.open_form()
        self.assertEqual(self.field("pCodigoEmpresa").get_attribute("value"), "")
        Select(self.driver.find_element(By.ID, "preset-list")).select_by_value("trimestre")
        self.driver.find_element(By.ID, "load-preset").click()
        self.wait(lambda d: "preset=trimestre" in d.current_url)
        self.wait(lambda d: self.field("pCodigoEmpresa").get_attribute("value") == "1;2")
        self.assertEqual(Select(self.field("pQuebra")).first_selected_option.get_attribute("value"),
                         "3")
        self.assertEqual(self.field("pDataInicial").get_attribute("value"), "01/03/2024")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--nrw", required=True)
    parser.add_argument("--screenshots")
    arguments, rest = parser.parse_known_args()
    NRW = os.path.abspath(arguments.nrw)
    SCREENSHOTS = arguments.screenshots and os.path.abspath(arguments.screenshots)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
