// `nrw serve --users` over HTTP without a browser: the session cookie and its flags, sign-out
// ending the session, five wrong passwords locking a name whether or not it is a user's, the
// company filter of a run cut down to the user's companies whatever the request holds, a run
// served only to the session that started it, the audit trail (one line per event, no
// password, session id or form token in it or in the server's warnings, read only by an
// administrador), a users file others can read refused, and HTTPS on a certificate the test
// makes.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "NrwProcess.h"
#include "RunningWebServer.h"
#include "app/Passwords.h"
#include "app/UsageError.h"
#include "app/UsersFile.h"
#include "app/WebServer.h"
#include "nrw/Messages.h"
#include "support/FixtureDatabase.h"

namespace nrwtest {
namespace {

using nlohmann::json;
using nrw::app::UserAccount;
using nrw::app::UserRole;
using nrw::app::WebServerSettings;

constexpr const char* kForm = "application/x-www-form-urlencoded";
// The passwords hold just letters, digits and hyphens, so SignIn can put them in a form body
// without percent-encoding them. One with '&', '+' or '%' would reach the server changed.
constexpr const char* kAnaPassword = "ana-senha-1234";
constexpr const char* kBiaPassword = "bia-senha-5678";
constexpr const char* kChefePassword = "chefe-senha-90";

// Three companies, each with one employee admitted in 2024, so a report shows which of them
// it covers by their names.
void WriteThreeCompanies(FixtureDatabase& db) {
  db.Exec("INSERT INTO TipoContrato VALUES (1, 'CLT', 1);");
  for (int company = 1; company <= 3; ++company) {
    const std::string c = std::to_string(company);
    // For company 2 this adds 'Empresa Numero 2' and employee 102. The employees share the name
    // 'Pessoa', so in a report's text the company's name is what tells the three apart.
    db.Exec("INSERT INTO Empresa VALUES (" + c + ", 'Empresa Numero " + c + "');" +
            "INSERT INTO ESTAB VALUES (" + c + ", 1, 'Matriz');" +
            "INSERT INTO Organograma VALUES (" + c + ", 1, '01', 'Geral');" +
            "INSERT INTO Funcionario VALUES (" + c + ", 10" + c +
            ", 'Pessoa', 2, '1990-05-10', '2024-03-04', NULL, 1);" +
            "INSERT INTO FuncLocal VALUES (" + c + ", 10" + c + ", '2024-03-04', 1, 1, '01');");
  }
}

// The value of a Set-Cookie header for `name`, among the response's headers.
std::string SetCookie(const httplib::Result& response, const std::string& name) {
  // A response can carry several Set-Cookie headers, and asking for the header by name would give
  // just one of them. The '=' in the prefix keeps a longer cookie name from matching. The result
  // is the whole header with its flags, or empty when the cookie is not set. The response is used
  // unchecked, so callers first assert that an answer came.
  for (const auto& [header, value] : response->headers) {
    if (header == "Set-Cookie" && value.rfind(name + "=", 0) == 0)
      return value;
  }
  return {};
}

// For "nrw_session=ab12; Path=/" the value begins at 12 and the ';' is at 16, so four characters
// are taken: "ab12". Without a ';' the length runs past the end and substr stops at the end of the
// string.
std::string CookieValueOf(const std::string& setCookie) {
  const size_t begin = setCookie.find('=') + 1;
  return setCookie.substr(begin, setCookie.find(';') - begin);
}

// Takes the first token on the page and depends on the exact order of the attributes, name and
// then value. A page without the field gives an empty string, which PostForm still posts.
std::string CsrfOf(const std::string& body) {
  const std::string field = "name=\"_csrf\" value=\"";
  const size_t value = body.find(field);
  if (value == std::string::npos)
    return {};
  const size_t start = value + field.size();
  return body.substr(start, body.find('"', start) - start);
}

// One browser: its own cookies, kept as a browser keeps them.
class Browser {
 public:
  // The default language is the one the expected page texts of these tests are written in.
  Browser(int port, std::string language = "pt-BR") : client_("127.0.0.1", port) {
    client_.set_read_timeout(20, 0);
    language_ = std::move(language);
  }

  // The headers are taken by value, so what is added here never reaches the caller's. The client
  // is left at its default of not following redirects, which is why a test sees the 303 and its
  // Location itself.
  httplib::Result Get(const std::string& path, httplib::Headers headers = {}) {
    headers.emplace("Accept-Language", language_);
    if (!cookies_.empty())
      headers.emplace("Cookie", CookieHeader());
    httplib::Result response = client_.Get(path.c_str(), headers);
    Keep(response);
    return response;
  }
  httplib::Result Post(const std::string& path, const std::string& body,
                       httplib::Headers headers = {}) {
    headers.emplace("Accept-Language", language_);
    if (!cookies_.empty())
      headers.emplace("Cookie", CookieHeader());
    httplib::Result response = client_.Post(path.c_str(), headers, body, kForm);
    Keep(response);
    return response;
  }
  // A form of `path` posted with the token of the page it is on.
  httplib::Result PostForm(const std::string& page, const std::string& path,
                           const std::string& fields) {
    // The page is fetched just before the post, both to read its token and to let Keep store the
    // cookies that come with it, which the post then sends back. The page and the target can
    // differ: the form on "/" serves "/run", "/check", "/presets" and "/signout".
    const httplib::Result shown = Get(page);
    EXPECT_TRUE(shown);
    const std::string csrf = shown ? CsrfOf(shown->body) : std::string();
    // Recorded even when empty, so that the audit test, which asserts that no recorded token is
    // empty, notices a page that had none.
    tokens_.push_back(csrf);
    // The fields go out as they are given, so callers percent-encode what needs it, as with
    // "3%3B2" for "3;2".
    return Post(path, "_csrf=" + csrf + (fields.empty() ? "" : "&" + fields));
  }
  // A true result means only that an answer came. Whether the sign-in worked is told by the
  // status: 303 when it did, 401 or 429 when it was refused.
  httplib::Result SignIn(const std::string& name, const std::string& password) {
    return PostForm("/signin", "/signin", "name=" + name + "&password=" + password);
  }

  std::string Session() const { return Find("nrw_session"); }
  // Plants an id by hand, so a test can present a cookie that the server has already told another
  // browser to drop.
  void SetSession(const std::string& id) { Set("nrw_session", id); }
  const std::vector<std::string>& Tokens() const { return tokens_; }

 private:
  void Keep(const httplib::Result& response) {
    if (!response)
      return;
    for (const auto& [header, value] : response->headers) {
      if (header != "Set-Cookie")
        continue;
      const std::string name = value.substr(0, value.find('='));
      // A cookie the server expires is kept with an empty value, which CookieHeader leaves out and
      // Session reports as empty. The other attributes are not looked at, since each Browser talks
      // to one server only.
      Set(name, value.find("Max-Age=0") != std::string::npos ? "" : CookieValueOf(value));
    }
  }
  // A name already held is overwritten in place, so there is one entry per name and a new session
  // id replaces the old one.
  void Set(const std::string& name, const std::string& value) {
    for (auto& [cookie, held] : cookies_) {
      if (cookie == name) {
        held = value;
        return;
      }
    }
    cookies_.emplace_back(name, value);
  }
  std::string Find(const std::string& name) const {
    for (const auto& [cookie, value] : cookies_) {
      if (cookie == name)
        return value;
    }
    return {};
  }
  // Joins the live cookies as a browser does, for example "nrw_csrf=x; nrw_session=y".
  std::string CookieHeader() const {
    std::string header;
    for (const auto& [name, value] : cookies_) {
      if (!value.empty())
        header += (header.empty() ? "" : "; ") + name + "=" + value;
    }
    return header;
  }

  httplib::Client client_;
  std::string language_;
  std::vector<std::pair<std::string, std::string>> cookies_;
  std::vector<std::string> tokens_;
};

// Each test gets a fresh database, folder and users file, as GoogleTest builds a new fixture
// object for each. The server is not started in SetUp, so a test can first change the settings or
// the file's mode. Port needs Start to have run, because server_ is null until then.
class WebUsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteThreeCompanies(database_);
    nrw::SetMessageCatalogueFolder(NRW_BIN_DIR "/locale");
    WriteUsers(folder_.File("users.json"));
  }

  static void WriteUsers(const std::string& path) {
    // The three accounts cover a single company, a range and all companies, and only chefe is an
    // administrador. The tests start the server straight on this file, so it has to be written
    // with a mode that lets no one but the owner read or change it.
    nrw::app::SaveUsersFile(
        path, {
                  {"ana", nrw::app::HashPassword(kAnaPassword), "2", UserRole::Analista},
                  {"bia", nrw::app::HashPassword(kBiaPassword), "1-3", UserRole::Analista},
                  {"chefe", nrw::app::HashPassword(kChefePassword), "*", UserRole::Administrador},
              });
  }

  WebServerSettings Settings() const {
    WebServerSettings settings;
    settings.database = database_.Path();
    settings.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so tests running side by side do not collide; Port
    // gives the one really used.
    settings.port = 0;
    // A fixed day keeps anything the server derives from today's date the same on whatever day the
    // tests run.
    settings.today = "2025-06-01";
    settings.presetFolder = folder_.File("presets");
    settings.usersFile = folder_.File("users.json");
    settings.auditFile = folder_.File("audit.jsonl");
    // A plain pointer to a stream the fixture owns, so a server built from these settings must be
    // gone before the fixture is.
    settings.warnings = warnings_.get();
    return settings;
  }

  void Start(WebServerSettings settings) {
    server_ = std::make_unique<RunningServer>(std::move(settings));
  }
  void Start() { Start(Settings()); }
  int Port() const { return server_->Port(); }

  // Reads the whole file again at each call, so the result is a snapshot in the order the lines
  // were written. A line that is not JSON makes parse throw and fails the test, which also checks
  // the format of one object per line.
  std::vector<json> AuditLines() const {
    std::vector<json> lines;
    std::istringstream file(ReadFile(folder_.File("audit.jsonl")));
    for (std::string line; std::getline(file, line);)
      lines.push_back(json::parse(line));
    return lines;
  }

  // Starts a run from `browser`'s form and waits for it to end; the run's address.
  std::string RunToEnd(Browser& browser, const std::string& fields) {
    const auto started = browser.PostForm("/", "/run", fields);
    EXPECT_TRUE(started);
    // A refused start gives an empty address after recording the failure. ADD_FAILURE does not
    // stop the test, so the caller goes on with that empty string unless it checks.
    if (!started || started->status != 303) {
      ADD_FAILURE() << (started ? started->body : "no answer");
      return {};
    }
    const std::string run = started->get_header_value("Location");
    // Up to 400 polls with 25 ms between them, so about ten seconds plus the time the requests
    // take.
    for (int poll = 0; poll < 400; ++poll) {
      const auto progress = browser.Get(run + "/progress", {{"Accept", "application/json"}});
      // Any state other than "running" ends the wait, a failed run included, so callers still have
      // to check the report or the audit line. A poll without an answer is just tried again.
      if (progress && json::parse(progress->body)["state"] != "running")
        return run;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "the run did not end";
    return run;
  }

  FixtureDatabase database_;
  TemporaryFolder folder_;
  // A file, so that the test reads what the server's threads write without sharing a stream.
  std::string Warnings() const { return ReadFile(folder_.File("warnings.txt")); }
  // Opened in folder_, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  std::unique_ptr<std::ofstream> warnings_ =
      std::make_unique<std::ofstream>(folder_.File("warnings.txt"));
  // Declared last so that it is destroyed first. The server is then gone before the stream it
  // writes warnings to, the folder with its files and the database.
  std::unique_ptr<RunningServer> server_;
};

TEST_F(WebUsersTest, SignInSetsAStrictSessionCookieAndSignOutEndsTheSession) {
  Start();
  Browser browser(Port());
  // Every page but the sign-in page sends the browser there; a script gets a refusal.
  for (const char* path : {"/", "/runs/0123456789abcdef0123456789abcdef", "/audit"}) {
    SCOPED_TRACE(path);
    const auto page = browser.Get(path);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 303);
    EXPECT_EQ(page->get_header_value("Location"), "/signin");
  }
  // Posted without a session or a form token. The answer has to be a 401 and not the redirect,
  // which a script would follow to a page it cannot use.
  const auto check = browser.Post("/check", "_item=pQuebra", {{"Accept", "application/json"}});
  ASSERT_TRUE(check);
  EXPECT_EQ(check->status, 401);
  // The sign-in page's own address and the static files have to open without a session, or nobody
  // could reach a usable form to sign in with.
  for (const char* open : {"/signin", "/static/nrw.css", "/static/nrw.svg", "/favicon.ico"}) {
    SCOPED_TRACE(open);
    const auto page = browser.Get(open);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
  }

  const auto signedIn = browser.SignIn("Ana", kAnaPassword);  // names are lower case
  ASSERT_TRUE(signedIn);
  ASSERT_EQ(signedIn->status, 303) << signedIn->body;
  EXPECT_EQ(signedIn->get_header_value("Location"), "/");
  const std::string cookie = SetCookie(signedIn, "nrw_session");
  // regex_match compares the whole header, so a missing, extra or reordered flag fails. "Secure"
  // must be absent here, over plain HTTP, and is expected in the HTTPS test. The 64 hex digits are
  // 256 bits.
  EXPECT_TRUE(std::regex_match(
      cookie, std::regex("nrw_session=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict")))
      << cookie;
  // Copied now, because the sign-out below empties the browser's own cookie.
  const std::string session = browser.Session();

  const auto form = browser.Get("/");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  EXPECT_NE(form->body.find("Conectado como ana"), std::string::npos);
  EXPECT_EQ(form->body.find(session), std::string::npos) << "the id stays in the cookie";

  // A second sign-in is a new session: the old id is not reused.
  Browser again(Port());
  ASSERT_TRUE(again.SignIn("ana", kAnaPassword));
  EXPECT_NE(again.Session(), session);

  const auto out = browser.PostForm("/", "/signout", "");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->status, 303);
  EXPECT_EQ(out->get_header_value("Location"), "/signin?out=1");
  // The path is the same as when the cookie was set. A browser tells cookies apart by name and
  // path as well, so with another path it would keep the old one.
  EXPECT_EQ(SetCookie(out, "nrw_session"),
            "nrw_session=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
  // The old cookie, kept by hand, opens nothing any more; the other session lives on.
  Browser stale(Port());
  // The first browser has dropped its cookie, so asking with it would prove nothing about the
  // server. Presenting the old id again shows that the session itself has ended there.
  stale.SetSession(session);
  const auto afterwards = stale.Get("/");
  ASSERT_TRUE(afterwards);
  EXPECT_EQ(afterwards->status, 303);
  EXPECT_EQ(afterwards->get_header_value("Location"), "/signin");
  const auto other = again.Get("/");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
}

TEST_F(WebUsersTest, FiveWrongPasswordsLockANameWhetherOrNotItIsAUsers) {
  Start();
  // The users file has ana but not ninguem. Both must get the same answers, or the replies would
  // show which names exist.
  for (const char* name : {"ana", "ninguem"}) {
    SCOPED_TRACE(name);
    Browser browser(Port());
    for (int attempt = 1; attempt <= 5; ++attempt) {
      const auto refused = browser.SignIn(name, "errada-123");
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->status, 401);
      EXPECT_TRUE(SetCookie(refused, "nrw_session").empty());
      // The fifth failure is still a 401 but already tells of the lock; the 429 starts with the
      // sixth attempt.
      EXPECT_NE(refused->body.find(attempt < 5 ? "Usuário ou senha incorretos."
                                               : "Tentativas demais sem sucesso"),
                std::string::npos)
          << attempt;
    }
    // Locked: even the right password is refused, and it says the same for every name.
    const auto locked = browser.SignIn(name, kAnaPassword);
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->status, 429);
    EXPECT_TRUE(SetCookie(locked, "nrw_session").empty());
    EXPECT_NE(locked->body.find("tente de novo daqui a um minuto"), std::string::npos);
  }
  // Another name is not locked by them.
  Browser bia(Port());
  const auto signedIn = bia.SignIn("bia", kBiaPassword);
  ASSERT_TRUE(signedIn);
  EXPECT_EQ(signedIn->status, 303);
  std::vector<std::string> reasons;
  for (const json& line : AuditLines()) {
    if (line["event"] == "sign-in-failed")
      reasons.push_back(line["name"].get<std::string>() + ": " + line["reason"].get<std::string>());
  }
  EXPECT_EQ(reasons.size(), 12u);
  EXPECT_EQ(reasons[4], "ana: wrong password; name locked");
  EXPECT_EQ(reasons[5], "ana: locked");
  EXPECT_EQ(reasons[11], "ninguem: locked");
}

TEST_F(WebUsersTest, ARunReportsOnlyTheUsersCompaniesWhateverTheFormHolds) {
  Start();
  Browser ana(Port());
  ASSERT_TRUE(ana.SignIn("ana", kAnaPassword));
  // The form offers company 2 alone, as the item's value and as the companies named.
  const auto form = ana.Get("/");
  ASSERT_TRUE(form);
  EXPECT_NE(form->body.find("name=\"pCodigoEmpresa\" data-item=\"pCodigoEmpresa\" "
                            "aria-describedby=\"m-pCodigoEmpresa\" value=\"2\""),
            std::string::npos);
  EXPECT_NE(form->body.find("2 - Empresa Numero 2"), std::string::npos);
  EXPECT_EQ(form->body.find("Empresa Numero 1"), std::string::npos);
  EXPECT_EQ(form->body.find("Empresa Numero 3"), std::string::npos);

  const std::string period = "pQuebra=1&pDataInicial=01/01/2024&pDataFinal=01/12/2024";
  // The values are already percent-encoded: "3%3B2%3B1" is "3;2;1". Ana has company 2 alone, so
  // "1-3" is cut to 2 and runs, while "1;3" and "4-9" leave nothing and are refused. An empty
  // filter means all of the user's own companies, and "x" fails as it is no code at all. Its
  // quotes are expected as &#39; because the page escapes what was typed.
  const struct {
    const char* asked;
    bool runs;
    const char* refusal;  // next to the company filter, when it does not run
  } cases[] = {
      {"", true, nullptr},
      {"2", true, nullptr},
      {"1-3", true, nullptr},
      {"3%3B2%3B1", true, nullptr},
      {"1%3B3", false, "você não tem acesso a nenhuma destas empresas; as suas: 2"},
      {"4-9", false, "você não tem acesso a nenhuma destas empresas; as suas: 2"},
      {"x", false, "&#39;x&#39; não é um código de empresa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const std::string fields = period + "&pCodigoEmpresa=" + c.asked;
    if (!c.runs) {
      const auto refused = ana.PostForm("/", "/run", fields);
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->status, 422);
      // The message has to stand in the element tied to the company filter; the refusal's text is
      // looked for separately.
      EXPECT_NE(refused->body.find("id=\"m-pCodigoEmpresa\" data-origin=\"pCodigoEmpresa\" "
                                   "role=\"alert\">"),
                std::string::npos);
      EXPECT_NE(refused->body.find(c.refusal), std::string::npos) << refused->body;
      // Leaving the item says the same.
      const auto left = ana.PostForm("/", "/check", "_item=pCodigoEmpresa&" + fields);
      ASSERT_TRUE(left);
      EXPECT_EQ(json::parse(left->body)["item"], "pCodigoEmpresa");
      continue;
    }
    const std::string run = RunToEnd(ana, fields);
    const auto text = ana.Get(run + "/report.txt");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->status, 200);
    // Company 2 must be there as well as the others absent, otherwise an empty report would pass.
    EXPECT_NE(text->body.find("Empresa Numero 2"), std::string::npos);
    EXPECT_EQ(text->body.find("Empresa Numero 1"), std::string::npos);
    EXPECT_EQ(text->body.find("Empresa Numero 3"), std::string::npos);
  }
  // A user of every company gets every company asked.
  Browser bia(Port());
  ASSERT_TRUE(bia.SignIn("bia", kBiaPassword));
  const std::string run = RunToEnd(bia, period + "&pCodigoEmpresa=");
  const auto text = bia.Get(run + "/report.txt");
  ASSERT_TRUE(text);
  for (const char* name : {"Empresa Numero 1", "Empresa Numero 2", "Empresa Numero 3"})
    EXPECT_NE(text->body.find(name), std::string::npos) << name;

  std::vector<json> runs;
  for (const json& line : AuditLines()) {
    if (line["event"] == "run")
      runs.push_back(line);
  }
  // Four of ana's seven cases run and bia adds one. The refused posts must leave no "run" event.
  ASSERT_EQ(runs.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(runs[i]["user"], "ana");
    EXPECT_EQ(runs[i]["status"], "finished");
    EXPECT_EQ(runs[i]["companies"], json::array({"2"}));
    // "parameters" holds the filter after the cut and "typed" what the form sent. For runs[2], the
    // third case, these are "2" and "1-3".
    EXPECT_EQ(runs[i]["parameters"]["pCodigoEmpresa"], "2");
    EXPECT_GT(runs[i]["rows"].get<int>(), 0);
  }
  EXPECT_EQ(runs[2]["typed"]["pCodigoEmpresa"], "1-3");
  EXPECT_EQ(runs[4]["companies"], json::array({"1", "2", "3"}));
}

TEST_F(WebUsersTest, ARunIsServedOnlyToTheSessionThatStartedIt) {
  Start();
  Browser ana(Port());
  ASSERT_TRUE(ana.SignIn("ana", kAnaPassword));
  const std::string run = RunToEnd(ana, "pQuebra=1&pDataInicial=01/01/2024&pDataFinal=01/12/2024");
  ASSERT_FALSE(run.empty());
  const auto own = ana.Get(run + "/report.pdf");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200);

  Browser bia(Port());
  ASSERT_TRUE(bia.SignIn("bia", kBiaPassword));
  // The same user in a second session, to show that a run belongs to the session and not to the
  // name.
  Browser anaElsewhere(Port());
  ASSERT_TRUE(anaElsewhere.SignIn("ana", kAnaPassword));
  for (Browser* other : {&bia, &anaElsewhere}) {
    // A run's address is "/runs/" and its id, so substr(6) leaves the id. Only the last path has
    // '?' as its second character, which is how the loop below picks it out.
    for (const std::string& path :
         {run, run + "/progress", run + "/report.pdf", run + "/report.csv", run + "/view.html",
          "/?run=" + run.substr(6)}) {
      SCOPED_TRACE(path);
      const auto response = other->Get(path);
      ASSERT_TRUE(response);
      if (path[1] == '?') {
        // The form opens, without the other session's entries.
        EXPECT_EQ(response->status, 200);
        EXPECT_NE(response->body.find("value=\"01/01/2024\""), std::string::npos);
        continue;
      }
      // A 404, the same for another user and for the same user elsewhere, and its body must name
      // no company of the run.
      EXPECT_EQ(response->status, 404);
      EXPECT_EQ(response->body.find("Empresa Numero"), std::string::npos);
    }
    const auto cancel = other->PostForm("/", run + "/cancel", "");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->status, 404);
  }
  int refused = 0;
  for (const json& line : AuditLines())
    refused += line["event"] == "refused" && line["run"] == run.substr(6);
  // Each of the two browsers is refused five addresses and one cancel, so six each and 12 in all.
  // Opening "/?run=" with a foreign id is answered with the form and does not count.
  EXPECT_EQ(refused, 12);
}

TEST_F(WebUsersTest, TheAuditTrailHoldsEveryEventAndNoSecretAndOnlyAnAdministradorReadsIt) {
  Start();
  Browser ana(Port());
  ASSERT_TRUE(ana.SignIn("ana", "wrong-password-1"));
  ASSERT_TRUE(ana.SignIn("ana", kAnaPassword));
  const std::string run = RunToEnd(ana, "pQuebra=1&pDataInicial=01/01/2024&pDataFinal=01/12/2024");
  ASSERT_TRUE(ana.Get(run + "/report.xlsx"));
  ASSERT_TRUE(ana.PostForm("/", "/presets", "_preset=meu&pQuebra=2"));
  // Ana is no administrador, so this is refused, and it is the source of the "refused" event
  // expected below.
  const auto audit = ana.Get("/audit");
  ASSERT_TRUE(audit);
  EXPECT_EQ(audit->status, 403);
  // Has to be read before the sign-out, after which Session returns an empty string.
  const std::string anaSession = ana.Session();
  ASSERT_TRUE(ana.PostForm("/", "/signout", ""));

  std::vector<std::string> events;
  for (const json& line : AuditLines()) {
    events.push_back(line["event"]);
    EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
    EXPECT_EQ(line["address"], "127.0.0.1");
  }
  // The list is exact and in order, so it also shows that opening pages such as "/" and polling a
  // run's progress leave no line. It was read before chefe signs in, whose events would otherwise
  // follow.
  EXPECT_EQ(events, (std::vector<std::string>{"sign-in-failed", "sign-in", "run", "download",
                                              "preset-saved", "refused", "sign-out"}));

  Browser chefe(Port());
  ASSERT_TRUE(chefe.SignIn("chefe", kChefePassword));
  const auto page = chefe.Get("/audit");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<td>preset-saved</td><td>ana</td>"), std::string::npos);

  // What the server wrote, anywhere, holds no password, session id or form token.
  const std::string written = ReadFile(folder_.File("audit.jsonl")) + Warnings();
  std::vector<std::string> secrets = {kAnaPassword, kChefePassword, "wrong-password-1", anaSession,
                                      chefe.Session()};
  for (const std::string& token : ana.Tokens())
    secrets.push_back(token);
  for (const std::string& secret : secrets) {
    // An empty string is found at position 0 of any text, so an id or token that was never
    // captured is reported here as such and not as a leak.
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(written.find(secret), std::string::npos) << secret;
  }
}

TEST_F(WebUsersTest, AUsersFileOthersCanReadOrChangeIsRefused) {
  const std::string path = folder_.File("users.json");
  // The owner keeps read and write in each mode while the group, the others or both get a bit:
  // 0640 and 0604 are read by one of them, 0620 and 0602 written by one, 0644 read by both, and
  // 0660 opens both rights to the group.
  for (const mode_t mode : {0644, 0640, 0604, 0620, 0602, 0660}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    try {
      // The constructor alone must refuse; nothing has to be served for the file to be checked.
      nrw::app::WebServer server(Settings());
      ADD_FAILURE() << "the server started";
    } catch (const nrw::app::UsageError& error) {
      EXPECT_NE(error.Message().find("chmod 600 " + path), std::string::npos) << error.Message();
    }
  }
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  // The same refusal through the program itself, where it becomes exit status 2. The users
  // command, which reads the same file, refuses it too.
  const ProcessResult served =
      RunNrw({"serve", "--db", database_.Path(), "--listen", "127.0.0.1:0", "--users", path});
  EXPECT_EQ(served.status, 2);
  EXPECT_NE(served.err.find("(modo 0644)"), std::string::npos) << served.err;
  EXPECT_EQ(RunNrw({"users", "--users", path, "list"}).status, 2);

  // The owner's alone, it serves; a file made bad while serving leaves the users in force.
  for (const mode_t mode : {0600, 0400}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    EXPECT_NO_THROW(nrw::app::WebServer server(Settings()));
  }
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  Start();
  Browser ana(Port());
  ASSERT_TRUE(ana.SignIn("ana", kAnaPassword));
  // chmod changes neither the content nor the modification time, so a check on those alone would
  // not notice this.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  // The server looks at the file again at most once a second, as requests come.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The requests are what make the server look at the file again, so the loop keeps asking instead
  // of just sleeping. If the warning has not come after ten seconds the loop ends, and the
  // expectation after it fails.
  while (Warnings().find("os usuários em vigor continuam como estavam") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(ana.Get("/"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(Warnings().find("(modo 0644)"), std::string::npos) << Warnings();
  const auto form = ana.Get("/");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  // Ana's open session was just shown to survive; a new sign-in shows that the accounts loaded
  // earlier still serve for checking passwords.
  Browser bia(Port());
  const auto signedIn = bia.SignIn("bia", kBiaPassword);
  ASSERT_TRUE(signedIn);
  EXPECT_EQ(signedIn->status, 303);
}

TEST_F(WebUsersTest, HttpsOnASelfSignedCertificateAndSecureCookies) {
  const ProcessResult made = RunShell(
      "openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 "
      "-subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost 2>&1 && "
      "openssl req -x509 -newkey rsa:2048 -nodes -keyout other.pem -out other-cert.pem -days 2 "
      "-subj /CN=other 2>&1",
      folder_.Path());
  ASSERT_EQ(made.status, 0) << made.out;
  WebServerSettings settings = Settings();
  settings.tlsCertificate = folder_.File("cert.pem");
  settings.tlsKey = folder_.File("key.pem");
  Start(settings);

  // Browser holds a plain HTTP client, so here the cookies and the token are carried from answer
  // to request by hand.
  httplib::SSLClient client("127.0.0.1", Port());
  // A self-signed certificate is its own issuer, so giving it as the CA lets verification stay on
  // and pass.
  client.set_ca_cert_path(folder_.File("cert.pem").c_str());
  client.enable_server_certificate_verification(true);
  client.set_read_timeout(20, 0);
  const auto signInPage = client.Get("/signin");
  ASSERT_TRUE(signInPage) << httplib::to_string(signInPage.error());
  EXPECT_EQ(signInPage->status, 200);
  EXPECT_NE(SetCookie(signInPage, "nrw_csrf").find("; Secure"), std::string::npos);
  const std::string csrfCookie = CookieValueOf(SetCookie(signInPage, "nrw_csrf"));
  // The nrw_csrf cookie and the _csrf field both come from the one page fetched above, as they
  // would in a browser.
  const auto signedIn = client.Post(
      "/signin", {{"Cookie", "nrw_csrf=" + csrfCookie}},
      "_csrf=" + CsrfOf(signInPage->body) + "&name=ana&password=" + kAnaPassword, kForm);
  ASSERT_TRUE(signedIn);
  EXPECT_EQ(signedIn->status, 303);
  const std::string cookie = SetCookie(signedIn, "nrw_session");
  EXPECT_TRUE(std::regex_match(
      cookie, std::regex("nrw_session=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict; Secure")))
      << cookie;
  const auto form = client.Get("/", {{"Cookie", "nrw_session=" + CookieValueOf(cookie)}});
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  EXPECT_NE(form->body.find("Conectado como ana"), std::string::npos);

  // Plain HTTP to the TLS port gets no page.
  httplib::Client plain("127.0.0.1", Port());
  plain.set_read_timeout(5, 0);
  const auto unencrypted = plain.Get("/signin");
  // Either outcome will do, a broken connection or an answer that is not 200; only a served page
  // fails.
  EXPECT_TRUE(!unencrypted || unencrypted->status != 200);

  // A key that is not the certificate's, or a file that is none, is refused at start.
  for (const auto& [certificate, key] :
       {std::pair{"cert.pem", "other.pem"}, {"cert.pem", "cert.pem"}, {"missing.pem", "key.pem"}}) {
    SCOPED_TRACE(std::string(certificate) + " " + key);
    // Fresh settings with port 0, so these servers do not compete for a port with the one still
    // running.
    WebServerSettings wrong = Settings();
    wrong.tlsCertificate = folder_.File(certificate);
    wrong.tlsKey = folder_.File(key);
    EXPECT_THROW(nrw::app::WebServer server(wrong), nrw::app::UsageError);
  }
}

}  // namespace
}  // namespace nrwtest
