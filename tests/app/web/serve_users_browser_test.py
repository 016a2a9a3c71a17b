#!/usr/bin/env python3
"""nrw serve --users in a real browser: headless Chromium driven by Selenium against a server
on a free loopback port, with three users made by `nrw users`, on a demo payroll of three
companies. The steps run in order and share the server, so that at the end its audit file can
be read against every event the steps caused, one line each.

    serve_users_browser_test.py --nrw build/bin/nrw [--screenshots docs/images]
"""
import argparse
import json
import os
import select
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as expected
from selenium.webdriver.support.ui import Select, WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_browser_test import shoot, start_browser  # noqa: E402  (the same browser and shots)

NRW = None
SCREENSHOTS = None
WAIT_SECONDS = 60
PASSWORDS = {"ana": "ana-senha-2024", "bia": "bia-senha-2024", "carla": "carla-senha-2024",
             "chefe": "chefe-senha-2024"}


class Server:
    """nrw serve --users on a port the system picks, stopped (and waited for) at the end."""

    def __init__(self, database, folder):
        self.users = os.path.join(folder, "users.json")
        self.audit = os.path.join(folder, "audit.jsonl")
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"))
        self.process = subprocess.Popen(
            [NRW, "serve", "--db", database, "--listen", "127.0.0.1:0", "--today", "2025-06-01",
             "--users", self.users, "--audit", self.audit],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], 30)
        line = self.process.stdout.readline() if ready else ""
        if "http://" not in line:
            self.stop()
            raise RuntimeError("nrw serve did not start: " + line + self.process.stderr.read())
        self.url = line[line.index("http://"):].split()[0].rstrip("/")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)
        return self.process.stderr.read()


def add_user(users, name, companies, role="analista"):
    subprocess.run([NRW, "users", "--users", users, "add", name, "--companies", companies,
                    "--role", role, "--password-stdin"],
                   input=PASSWORDS[name] + "\n", text=True, check=True, timeout=60)


class ServeWithUsersInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="nrw-web-users-")
        cls.downloads = os.path.join(cls.folder, "downloads")
        os.makedirs(cls.downloads)
        cls.database = os.path.join(cls.folder, "payroll.db")
        subprocess.run([NRW, "demo-db", "-o", cls.database, "--employees", "600", "--companies",
                        "3", "--from", "2024-01", "--to", "2024-12"], check=True, timeout=120,
                       stdout=subprocess.DEVNULL)
        with sqlite3.connect(cls.database) as db:
            cls.companies = dict(db.execute("SELECT CodigoEmpresa, NomeEmpresa FROM Empresa"))
        cls.users = os.path.join(cls.folder, "users.json")
        add_user(cls.users, "ana", "2")
        add_user(cls.users, "bia", "*")
        add_user(cls.users, "carla", "1")
        add_user(cls.users, "chefe", "*", "administrador")
        cls.server = Server(cls.database, cls.folder)
        cls.events = []  # (event, user) as each step causes them, in order
        try:
            cls.driver = start_browser(os.path.join(cls.folder, "pt"), cls.downloads)
        except Exception:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        warnings = cls.server.stop()
        # Neither the server's messages nor anything else it wrote holds a password.
        for password in PASSWORDS.values():
            assert password not in warnings, "a password in the server's messages"
        shutil.rmtree(cls.folder, ignore_errors=True)

    def wait(self, condition, driver=None, seconds=WAIT_SECONDS):
        return WebDriverWait(driver or self.driver, seconds,
                             ignored_exceptions=[StaleElementReferenceException]).until(condition)

    def sign_in(self, name, password=None, driver=None, expect_form=True):
        driver = driver or self.driver
        driver.delete_all_cookies()
        driver.get(self.server.url + "/")
        self.wait(expected.presence_of_element_located((By.ID, "sign-in")), driver)
        self.assertTrue(driver.current_url.endswith("/signin"))
        driver.find_element(By.ID, "user-name").send_keys(name)
        driver.find_element(By.ID, "password").send_keys(password or PASSWORDS[name])
        driver.find_element(By.ID, "sign-in-button").click()
        if expect_form:
            self.wait(expected.presence_of_element_located((By.ID, "report-form")), driver)

    def field(self, name, driver=None):
        return (driver or self.driver).find_element(By.ID, "f-" + name)

    def type_into(self, name, text, driver=None):
        element = self.field(name, driver)
        element.click()
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys(text)

    def run_and_read_report(self, driver=None):
        driver = driver or self.driver
        Select(self.field("pQuebra", driver)).select_by_value("1")
        self.type_into("pDataInicial", "01/01/2024", driver)
        self.type_into("pDataFinal", "01/12/2024", driver)
        driver.find_element(By.ID, "run").click()
        frame = self.wait(expected.presence_of_element_located((By.ID, "report-frame")), driver)
        run = driver.current_url[len(self.server.url):]
        driver.switch_to.frame(frame)
        self.wait(expected.presence_of_element_located((By.TAG_NAME, "table")), driver)
        text = driver.find_element(By.TAG_NAME, "body").text
        driver.switch_to.default_content()
        return run, text

    def assert_only_company_2(self, text):
        self.assertIn(self.companies[2], text)
        for other in (1, 3):
            self.assertNotIn(self.companies[other], text)

    def shoot(self, name, height=None):
        shoot(self.driver, SCREENSHOTS, name, height)

    def test_1_a_user_of_company_2_sees_only_company_2_in_the_form_and_the_report(self):
        self.driver.delete_all_cookies()
        self.driver.get(self.server.url + "/")
        self.wait(expected.presence_of_element_located((By.ID, "sign-in")))
        self.shoot("sign-in.png", height=420)
        self.sign_in("ana")
        self.events.append(("sign-in", "ana"))
        self.assertEqual(self.driver.find_element(By.ID, "signed-in").text, "Conectado como ana")
        self.assertEqual(self.field("pCodigoEmpresa").get_attribute("value"), "2")
        offered = self.driver.find_element(By.ID, "allowed-companies").text
        self.assertEqual(offered, "Suas empresas: 2 - " + self.companies[2])
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#company-list option")[0]
                         .get_attribute("value"), "2")
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#company-list option")), 1)
        self.shoot("form-restricted.png")
        # No request of the page went unanswered (the icon among them).
        missing = [entry["message"] for entry in self.driver.get_log("browser")
                   if "404" in entry["message"]]
        self.assertEqual(missing, [])

        run, text = self.run_and_read_report()
        self.events.append(("run", "ana"))
        self.assert_only_company_2(text)
        type(self).ana_run = run
        link = self.driver.find_element(By.CSS_SELECTOR, "nav.downloads a[href$='report.csv']")
        link.click()
        self.events.append(("download", "ana"))
        path = os.path.join(self.downloads, "kvrIndicadores.csv")
        self.wait(lambda d: os.path.exists(path) and not os.path.exists(path + ".crdownload"))
        with open(path, encoding="utf-8-sig") as file:
            rows = file.read()
        self.assertIn(self.companies[2], rows)
        self.assertNotIn(self.companies[1], rows)

    def test_2_a_form_posted_with_other_companies_by_hand_still_reports_only_company_2(self):
        self.driver.get(self.server.url + "/")
        self.wait(expected.presence_of_element_located((By.ID, "report-form")))
        # What a person editing the page by hand sends: the filter of all three companies.
        self.driver.execute_script(
            "document.getElementById('f-pCodigoEmpresa').value = '1-3';")
        run, text = self.run_and_read_report()
        self.events.append(("run", "ana"))
        self.assert_only_company_2(text)
        # "Nova execução" comes back with what was sent.
        self.driver.find_element(By.CSS_SELECTOR, "nav.downloads a.new-run").click()
        self.wait(expected.presence_of_element_located((By.ID, "report-form")))
        self.assertEqual(self.field("pCodigoEmpresa").get_attribute("value"), "1-3")
        self.assertEqual(self.field("pDataFinal").get_attribute("value"), "01/12/2024")

    def test_3_another_user_cannot_fetch_the_first_ones_download(self):
        self.sign_in("bia")
        self.events.append(("sign-in", "bia"))
        for path in (self.ana_run + "/report.pdf", self.ana_run):
            self.driver.get(self.server.url + path)
            self.events.append(("refused", "bia"))
            notice = self.wait(expected.presence_of_element_located((By.ID, "notice")))
            self.assertIn("não há essa execução", notice.text)
            self.assertIn("404", self.driver.title)
        self.assertEqual([name for name in os.listdir(self.downloads) if name.endswith(".pdf")], [])

    def test_4_sign_out_ends_the_session_and_the_old_cookie_gets_the_sign_in_page(self):
        self.sign_in("ana")
        self.events.append(("sign-in", "ana"))
        old = self.driver.get_cookie("nrw_session")["value"]
        self.driver.find_element(By.ID, "sign-out").click()
        self.events.append(("sign-out", "ana"))
        notice = self.wait(expected.presence_of_element_located((By.ID, "notice")))
        self.assertEqual(notice.text, "Você saiu.")
        self.assertIsNone(self.driver.get_cookie("nrw_session"))
        self.driver.add_cookie({"name": "nrw_session", "value": old, "path": "/"})
        self.driver.get(self.server.url + "/")
        self.wait(expected.presence_of_element_located((By.ID, "sign-in")))
        self.assertTrue(self.driver.current_url.endswith("/signin"))
        self.assertEqual(self.driver.find_elements(By.ID, "report-form"), [])

    def test_5_five_wrong_passwords_lock_the_name(self):
        for attempt in range(1, 6):
            self.sign_in("carla", "senha-errada-%d" % attempt, expect_form=False)
            self.events.append(("sign-in-failed", None))
            notice = self.wait(expected.presence_of_element_located((By.ID, "notice")))
            self.assertEqual(notice.text, "Usuário ou senha incorretos." if attempt < 5 else
                             "Tentativas demais sem sucesso com este usuário: tente de novo "
                             "daqui a um minuto.")
        self.sign_in("carla", expect_form=False)
        self.events.append(("sign-in-failed", None))
        notice = self.wait(expected.presence_of_element_located((By.ID, "notice")))
        self.assertIn("tente de novo daqui a um minuto", notice.text)
        self.assertIsNone(self.driver.get_cookie("nrw_session"))

    def test_6_an_english_browser_sees_english_page_texts_and_messages(self):
        driver = start_browser(os.path.join(self.folder, "en"), self.downloads, language="en-US")
        try:
            driver.get(self.server.url + "/")
            self.wait(expected.presence_of_element_located((By.ID, "sign-in")), driver)
            self.assertEqual(driver.find_element(By.ID, "sign-in-button").text, "Sign in")
            self.sign_in("bia", driver=driver)
            self.events.append(("sign-in", "bia"))
            self.assertEqual(driver.find_element(By.ID, "run").text, "Run")
            self.assertEqual(driver.find_element(By.ID, "sign-out").text, "Sign out")
            self.assertEqual(self.field("pDataInicial", driver).get_attribute("value"), "1/1/2024")
            self.type_into("pFaixaId1", "30", driver)
            self.type_into("pFaixaId2", "20", driver)
            self.field("pFaixaId8", driver).click()
            self.field("pFaixaId8", driver).send_keys(Keys.TAB)
            self.wait(lambda d: d.find_element(By.ID, "m-pFaixaId1").text ==
                      "Age band limit 1 cannot be greater than limit 2!", driver)
            self.type_into("pDataInicial", "31/02/2024", driver)
            self.field("pDataInicial", driver).send_keys(Keys.TAB)
            self.wait(lambda d: "is not a date" in d.find_element(By.ID, "m-pDataInicial").text,
                      driver)
        finally:
            driver.quit()

    def test_7_the_audit_file_holds_one_line_per_event_with_the_companies_reported(self):
        with open(self.server.audit, encoding="utf-8") as file:
            lines = [json.loads(line) for line in file]
        self.assertEqual([(line["event"], line["user"]) for line in lines], self.events)
        runs = [line for line in lines if line["event"] == "run"]
        self.assertEqual([run["companies"] for run in runs], [["2"], ["2"]])
        self.assertEqual([run["status"] for run in runs], ["finished", "finished"])
        self.assertEqual(runs[1]["typed"], {"pCodigoEmpresa": "1-3"})
        self.assertEqual(runs[1]["parameters"]["pCodigoEmpresa"], "2")
        self.assertEqual([line["name"] for line in lines if line["event"] == "sign-in-failed"],
                         ["carla"] * 6)
        with open(self.server.audit, encoding="utf-8") as file:
            written = file.read()
        for password in PASSWORDS.values():
            self.assertNotIn(password, written)
        self.assertNotIn("senha-errada", written)

        # An administrador reads the same lines on a page of their own.
        self.sign_in("chefe")
        self.driver.find_element(By.ID, "audit-link").click()
        table = self.wait(expected.presence_of_element_located((By.ID, "audit")))
        shown = [row.find_elements(By.TAG_NAME, "td")[1].text
                 for row in table.find_elements(By.CSS_SELECTOR, "tbody tr")]
        self.assertEqual(shown[0], "sign-in")  # chefe's own, newest first
        self.assertEqual(shown[1:], [event for event, _ in reversed(self.events)])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--nrw", required=True)
    parser.add_argument("--screenshots")
    arguments, rest = parser.parse_known_args()
    NRW = os.path.abspath(arguments.nrw)
    SCREENSHOTS = arguments.screenshots and os.path.abspath(arguments.screenshots)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
