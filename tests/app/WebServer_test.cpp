// `nrw serve` over HTTP without a browser: the rules every request passes (access token and
// where it sends the browser on, CSRF token bound to its cookie, bounded and well-formed
// requests, protective headers), refusals in the request's language, a form holding a long
// filter, the checks run as items are left, a refused form running nothing, escaping of
// names from the database, --max-runs and cancelling a run, and presets.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "NrwProcess.h"
#include "RunningWebServer.h"
#include "app/WebPages.h"
#include "app/WebServer.h"
#include "app/WebTexts.h"
#include "nrw/Messages.h"
#include "support/FixtureDatabase.h"

namespace nrwtest {
namespace {

using nlohmann::json;
using nrw::app::WebServer;
using nrw::app::WebServerSettings;

// The content type that posts need: the same body sent as application/json is answered with 415.
constexpr const char* kForm = "application/x-www-form-urlencoded";
// 32 characters; the tests derive wrong tokens from it that differ in the last character or in
// length.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// One company with one establishment and unit, all named to break out of markup, and one
// employee admitted in the period, so a run prints their names.
void WriteHostilePayroll(FixtureDatabase& db) {
  // The doubled single quotes are SQL escaping, so the company's name is stored with 'Co' in
  // single quotes, as the text and CSV checks expect it. The admission on 2024-03-04 is why runs
  // over 2024 print something and runs over 2020 do not.
  db.Exec(
      "INSERT INTO Empresa VALUES (1, '<script>alert(\"x\")</script> & ''Co''');"
      "INSERT INTO ESTAB VALUES (1, 1, '<img src=x onerror=alert(1)>');"
      "INSERT INTO Organograma VALUES (1, 1, '01', '</pre><b>unit</b>');"
      "INSERT INTO TipoContrato VALUES (1, 'CLT', 1);"
      "INSERT INTO Funcionario VALUES (1, 101, 'Ana', 2, '1990-05-10', '2024-03-04', NULL, 1);"
      "INSERT INTO FuncLocal VALUES (1, 101, '2024-03-04', 1, 1, '01');"
      "INSERT INTO PeriodoCalculo VALUES (1, 1, '2024-01-01', 'Mensal 2024-01');"
      "INSERT INTO FuncPerCalculo VALUES (1, 1, 101, '2024-03-04');");
}

// Each field starts with its own &, so the result can be appended to a body that already has a
// field.
std::string ManyFields(int count) {
  std::string fields;
  for (int i = 0; i < count; ++i)
    fields += "&_x" + std::to_string(i) + "=1";
  return fields;
}

// A server of its own for each test, over a database with hostile names. A test calls Start first,
// since the other helpers use client_. Csrf opens the form and keeps its cookie in csrf_, Post
// sends that cookie along, and PostForm does both. The database and the preset folder are declared
// before the server, so they are destroyed after it and outlive its last run.
class WebServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteHostilePayroll(database_);
    // Each request is answered in its own language, from the build's catalogues.
    nrw::SetMessageCatalogueFolder(NRW_BIN_DIR "/locale");
  }

  // Port 0 lets the system pick a free port, which Start reads back from the server. The fixed day
  // makes the form's defaults predictable: the period runs from 01/01/2024 to 01/12/2024 and the
  // emission date is 01/06/2025. The preset folder is named but not created, so a test can tell
  // from its absence that nothing was saved.
  WebServerSettings Settings() const {
    WebServerSettings settings;
    settings.database = database_.Path();
    settings.host = "127.0.0.1";
    settings.port = 0;
    settings.today = "2025-06-01";
    settings.presetFolder = presets_.File("presets");
    settings.maxRuns = 2;
    return settings;
  }

  // Calling it again replaces the server and the client. The new server is built before the old
  // one is destroyed, which works because each gets a port of its own. csrf_ keeps the value from
  // the former server until Csrf is called again.
  void Start(WebServerSettings settings) {
    server_ = std::make_unique<RunningServer>(std::move(settings));
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
    client_->set_read_timeout(20, 0);
  }
  void Start() { Start(Settings()); }

  // Opens the form as a browser with no cookie does: keeps the CSRF cookie it is given and
  // returns the token its form carries.
  std::string Csrf() {
    // This request sends no cookie, so the server hands out a fresh pair of cookie and field; two
    // calls give two different pairs.
    const auto response = client_->Get("/");
    EXPECT_TRUE(response);
    const std::string cookie = response->get_header_value("Set-Cookie");
    // Takes what stands between the first = and the first ; of the header. In "nrw_csrf=abc;
    // Path=/" begin is 9 and the semicolon is at 12, which leaves "abc".
    const size_t begin = cookie.find('=') + 1;
    csrf_ = cookie.substr(begin, cookie.find(';') - begin);
    const std::string field = "name=\"_csrf\" value=\"";
    const size_t value = response->body.find(field);
    EXPECT_NE(value, std::string::npos);
    // EXPECT_NE does not stop the function, and ASSERT cannot be used in one that returns a value.
    // Without this return, adding to npos would wrap round and cut out an unrelated piece of the
    // page.
    if (value == std::string::npos)
      return {};
    const size_t start = value + field.size();
    return response->body.substr(start, response->body.find('"', start) - start);
  }

  // Adds the cookie to the caller's headers, which may carry a language. Before the first Csrf
  // call there is no cookie to send. Headers may hold a name more than once, so a test that needs
  // another cookie calls client_ directly instead of passing it here.
  httplib::Result Post(const std::string& path, const std::string& body,
                       httplib::Headers headers = {}) {
    if (!csrf_.empty())
      headers.emplace("Cookie", "nrw_csrf=" + csrf_);
    return client_->Post(path.c_str(), headers, body, kForm);
  }
  // Csrf runs while the body is being built, before Post is entered, so the cookie that Post then
  // reads from csrf_ belongs to the token in the body.
  httplib::Result PostForm(const std::string& path, const std::string& fields) {
    return Post(path, "_csrf=" + Csrf() + (fields.empty() ? "" : "&" + fields));
  }

  // Polls a run until it is no longer running; its last progress.
  json WaitForEnd(const std::string& runPath) {
    json progress;
    // 400 polls with 25 ms between them give a run about 10 seconds, plus the time of the
    // requests. A run that hangs is reported as a failure and its last progress returned, so the
    // test goes on and ends.
    for (int poll = 0; poll < 400; ++poll) {
      const auto response = client_->Get((runPath + "/progress").c_str());
      EXPECT_TRUE(response);
      progress = json::parse(response->body);
      // Any state but running is an end, so callers must check which one they got: finished or
      // cancelled, for example.
      if (progress["state"] != "running")
        return progress;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "the run did not end";
    return progress;
  }

  FixtureDatabase database_;
  TemporaryFolder presets_;
  std::unique_ptr<RunningServer> server_;
  std::unique_ptr<httplib::Client> client_;
  // The value of the cookie, not the token in the form's field; the two differ, and a post needs
  // both.
  std::string csrf_;
};

// The paths cover a page, two static files and an address that does not exist, because an error
// answer must carry the headers too.
TEST_F(WebServerTest, EveryAnswerCarriesTheProtectiveHeaders) {
  Start();
  for (const char* path : {"/", "/static/nrw.js", "/static/nrw.css", "/no/such/page"}) {
    SCOPED_TRACE(path);
    const auto response = client_->Get(path);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->get_header_value("Content-Security-Policy"),
              "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
              "connect-src 'self'; frame-src 'self'; form-action 'self'; "
              "frame-ancestors 'none'; base-uri 'none'");
    // Reading a header gives its first value, so a second policy would go unnoticed without this
    // count. Browsers enforce every policy they receive, and a stray one could block the page's
    // own files.
    EXPECT_EQ(response->get_header_value_count("Content-Security-Policy"), 1u);
    EXPECT_EQ(response->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(response->get_header_value("Cache-Control"), "no-store");
  }
}

TEST_F(WebServerTest, WithoutATokenOnlyTheLoopbackNamesAreServed) {
  Start();
  const struct {
    const char* host;
    int status;
  } cases[] = {
      {"127.0.0.1:8080", 200},
      {"localhost:8080", 200},
      {"[::1]:8080", 200},
      {"127.0.0.1", 200},
      {"attacker.example:8080", 403},
      {"10.0.0.5", 403},
      {"127.0.0.1.attacker.example", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const auto response = client_->Get("/", {{"Host", c.host}});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    if (c.status == 403) {
      EXPECT_NE(response->body.find("só atende pelo seu endereço de loopback"), std::string::npos);
    }
  }
}

// The token is accepted from the Authorization header, from the cookie or from the address. The
// first two are answered directly; the third is answered with a redirect that sets the cookie and
// drops the token from the address.
TEST_F(WebServerTest, EveryRequestMustCarryTheTokenWhenOneIsSet) {
  WebServerSettings settings = Settings();
  settings.token = kToken;
  Start(settings);
  const std::string right = kToken;
  // As long as the right token and different in the last character, so a comparison that looked at
  // the length or at a part of the text would let it through.
  const std::string wrong = "0123456789abcdef0123456789abcdeX";
  const struct {
    const char* what;
    std::string path;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"nothing", "/", {}, 401},
      {"a wrong bearer token", "/", {{"Authorization", "Bearer " + wrong}}, 401},
      {"a wrong cookie", "/static/nrw.js", {{"Cookie", "nrw_token=" + wrong}}, 401},
      {"a wrong token in the address", "/?token=" + wrong, {}, 401},
      {"a token of another length", "/", {{"Authorization", "Bearer " + right + "0"}}, 401},
      {"the bearer token", "/", {{"Authorization", "Bearer " + right}}, 200},
      {"the cookie", "/static/nrw.js", {{"Cookie", "nrw_token=" + right}}, 200},
      {"the token in the address", "/?token=" + right, {}, 303},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto response = client_->Get(c.path.c_str(), c.headers);
    ASSERT_TRUE(response);
    // The client does not follow redirects unless told to, so the 303 itself is seen here.
    EXPECT_EQ(response->status, c.status);
    if (c.status == 401) {
      EXPECT_NE(response->body.find("exige o seu token de acesso"), std::string::npos);
      // A refused visitor gets no form, and so no CSRF token either.
      EXPECT_EQ(response->body.find("<form"), std::string::npos);
    }
  }
  // The token in the address becomes a cookie, and the browser goes on without it to the
  // same page when this server serves it, else to the form; never to another server.
  const std::string run = "/runs/0123456789abcdef0123456789abcdef";
  // A path is kept when it has the shape of a route: the run in this list does not exist and is
  // still the target. The others fall back to the form. Browsers read a backslash in such a place
  // as a slash, so a target beginning with slash and backslash would lead to another host just as
  // // does; the same holds for the encoded forms once they are decoded.
  for (const auto& [path, location] : {
           // The type is spelled out in the first element so that the list's element type can be
           // deduced; the rest can then be bare braces.
           std::pair<std::string, std::string>{"/", "/"},
           {"/static/nrw.css", "/static/nrw.css"},
           {run, run},
           {run + "/report.pdf", run + "/report.pdf"},
           {"//attacker.example/", "/"},
           {"/\\attacker.example", "/"},
           {"/%5Cattacker.example", "/"},
           {"/%2F%2Fattacker.example", "/"},
           {"/\\/attacker.example", "/"},
           {"/no/such/page", "/"},
           {"/static/../../attacker", "/"},
       }) {
    SCOPED_TRACE(path);
    const auto entered = client_->Get((path + "?token=" + right).c_str());
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->status, 303);
    EXPECT_EQ(entered->get_header_value("Location"), location);
    // HttpOnly keeps scripts from reading the token, and SameSite=Strict keeps the browser from
    // sending it with requests that other sites start.
    EXPECT_EQ(entered->get_header_value("Set-Cookie"),
              "nrw_token=" + right + "; Path=/; HttpOnly; SameSite=Strict");
  }
}

// Nine combinations of cookie and field are tried on three paths. The field must be the one the
// server made for that very cookie, so a true field with a different cookie fails as surely as an
// invented one.
TEST_F(WebServerTest, PostsWithoutTheFormsCsrfTokenAreRefusedAndChangeNothing) {
  Start();
  const std::string field = Csrf();
  // Copied at once, because the next Csrf call overwrites csrf_.
  const std::string cookie = csrf_;
  const std::string otherField = Csrf();
  const std::string otherCookie = csrf_;
  ASSERT_NE(cookie, otherCookie);
  // A page elsewhere can plant a cookie of its choosing (cookies are not kept apart by
  // port), so the field must be one that only this server can make for that cookie.
  const std::string planted = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  const struct {
    const char* what;
    std::string cookie;
    std::string field;
  } cases[] = {
      {"neither cookie nor field", "", ""},
      {"a cookie but no field", cookie, ""},
      {"a field but no cookie", "", field},
      {"a field that does not match", cookie, "ffffffffffffffffffffffffffffffff"},
      {"the field of another cookie", otherCookie, field},
      {"the cookie as the field", cookie, cookie},
      {"a planted pair", planted, planted},
      {"a planted cookie with a real field", planted, field},
      {"the field cut short", cookie, field.substr(0, field.size() - 1)},
  };
  for (const auto& c : cases) {
    for (const char* path : {"/run", "/presets", "/check"}) {
      SCOPED_TRACE(std::string(c.what) + " " + path);
      httplib::Headers headers;
      // The request goes through client_ and not through Post, which would add the cookie from
      // csrf_ and spoil the cases that have none or another one.
      if (!c.cookie.empty())
        headers.emplace("Cookie", "nrw_csrf=" + c.cookie);
      // The body also names a preset, so a post to /presets that got through would leave a file
      // and fail the check of the folder after the loop.
      const std::string body = (c.field.empty() ? "" : "_csrf=" + c.field + "&") +
                               "_preset=saved&_item=pQuebra&pQuebra=2";
      const auto response = client_->Post(path, headers, body, kForm);
      ASSERT_TRUE(response);
      EXPECT_EQ(response->status, 403);
      EXPECT_NE(response->body.find("token de segurança"), std::string::npos);
      EXPECT_FALSE(response->has_header("Location"));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(presets_.File("presets")));
  // Each form's own pair passes.
  for (const auto& [pairCookie, pairField] :
       {std::pair{cookie, field}, {otherCookie, otherField}}) {
    // Both pairs are accepted although the second was issued after the first: opening the form
    // again, say in another tab, does not invalidate the earlier one.
    const auto response = client_->Post("/check", {{"Cookie", "nrw_csrf=" + pairCookie}},
                                        "_csrf=" + pairField + "&_item=pQuebra&pQuebra=2", kForm);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200) << response->body;
  }
}

// Every case is sent in both languages, with a valid CSRF pair, so the refusal comes from the
// fault the case is about and not from the token. Apostrophes in the expected texts are written as
// &#39; because the answer is an HTML page that shows what was sent in escaped form.
TEST_F(WebServerTest, MalformedRequestsGetA4xxWithAClearMessageInTheirLanguage) {
  Start();
  const std::string csrf = "_csrf=" + Csrf();
  // The digits alone fill 1 MiB, so the token and the field names before them carry the body over
  // the limit.
  const std::string tooLarge = csrf + "&pCodigoEmpresa=" + std::string(1024 * 1024, '1');
  const struct {
    const char* what;
    std::string path;
    std::string body;
    const char* contentType;
    int status;
    const char* portuguese;
    const char* english;
  } cases[] = {
      {"not a form", "/run", csrf, "application/json", 415, "deve ser um formulário",
       "must be a form"},
      {"a bad escape", "/run", csrf + "&pQuebra=%zz", kForm, 400, "malformados", "malformed"},
      {"text that is not UTF-8", "/run", csrf + "&pCodigoEmpresa=%C3%28", kForm, 400, "malformados",
       "malformed"},
      {"an unknown parameter", "/run", csrf + "&pNada=1", kForm, 400,
       "parâmetro desconhecido &#39;pNada&#39;", "unknown parameter &#39;pNada&#39;"},
      {"a parameter twice", "/run", csrf + "&pQuebra=1&pQuebra=2", kForm, 400, "duas vezes",
       "given twice"},
      {"too many fields", "/run", csrf + ManyFields(300), kForm, 400, "malformados", "malformed"},
      {"a body too large", "/run", tooLarge, kForm, 413,
       "maior que 1 MiB, o máximo que este servidor aceita",
       "larger than 1 MiB, the most this server accepts"},
      {"a check of no item", "/check", csrf + "&_item=pNada", kForm, 400,
       "parâmetro desconhecido &#39;pNada&#39;", "unknown parameter &#39;pNada&#39;"},
      {"a path outside the routes", "/etc/passwd", csrf, kForm, 404, "nada neste endereço",
       "nothing at this address"},
      {"a run that does not exist", "/runs/0123456789abcdef0123456789abcdef/cancel", csrf, kForm,
       404, "não há essa execução", "no such run"},
  };
  for (const char* language : {"pt-BR", "en-US"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.what);
      const httplib::Headers headers{{"Cookie", "nrw_csrf=" + csrf_},
                                     {"Accept-Language", language}};
      const auto response = client_->Post(c.path.c_str(), headers, c.body, c.contentType);
      ASSERT_TRUE(response);
      EXPECT_EQ(response->status, c.status);
      const char* message = language[0] == 'p' ? c.portuguese : c.english;
      EXPECT_NE(response->body.find(message), std::string::npos) << response->body;
      // Success is answered with a redirect, to a run for example, so the absence of Location
      // shows that nothing was started.
      EXPECT_FALSE(response->has_header("Location"));
    }
  }
  // The same holds for reading: unknown runs, files and presets give 404. The preset name decodes
  // to ../secret and is answered like a missing preset, with nothing from outside the folder.
  for (const char* path : {"/runs/0123456789abcdef0123456789abcdef", "/runs/x/progress",
                           "/static/other.js", "/?preset=..%2Fsecret"}) {
    SCOPED_TRACE(path);
    const auto response = client_->Get(path);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
  }
}

TEST_F(WebServerTest, AFilterOfThousandsOfCodesFitsInTheForm) {
  Start();
  // The separator is a semicolon, sent as %3B because the body is form-encoded. The 20000 codes
  // have 88894 digits and the 19999 separators take 59997 bytes, so the value is 148891 bytes
  // long: above the 100 KiB asserted below and well under the 1 MiB limit for a body.
  std::string codes;
  for (int code = 1; code <= 20000; ++code)
    codes += (code == 1 ? "" : "%3B") + std::to_string(code);
  ASSERT_GT(codes.size(), 100u * 1024);
  const auto response = PostForm("/check", "_item=pCodigoEmpresa&pCodigoEmpresa=" + codes);
  ASSERT_TRUE(response);
  ASSERT_EQ(response->status, 200) << response->body;
  // A null message means the filter was accepted; status 200 alone does not say so, since a
  // refused item is answered with 200 too.
  EXPECT_TRUE(json::parse(response->body)["message"].is_null()) << response->body;
}

// The _item field names the item being left, and the answer names the item where the message
// belongs, which can be another. The age bands are checked on leaving their last item, so a
// reversed first band is refused at pFaixaId8 and passes unnoticed at pFaixaId3. In the
// overlapping case the second band starts at 16, before the first ends at 17. For the period,
// January to December 2024 passes and January 2024 to January 2025 does not.
TEST_F(WebServerTest, LeavingAnItemRunsItsCheckAndPlacesTheRefusal) {
  Start();
  const struct {
    const char* what;
    std::string fields;
    // Null when the check has nothing to refuse; the message is then null as well and is not
    // compared.
    const char* item;
    const char* message;
  } cases[] = {
      {"reversed age band, leaving its last item", "_item=pFaixaId8&pFaixaId1=30&pFaixaId2=20",
       "pFaixaId1", "A Faixa Etária 1 não pode ser superior a Faixa 2!"},
      {"reversed age band, leaving another item", "_item=pFaixaId3&pFaixaId1=30&pFaixaId2=20",
       nullptr, nullptr},
      {"overlapping age bands: no item bound, shown at the item left",
       "_item=pFaixaId8&pFaixaId1=0&pFaixaId2=17&pFaixaId3=16&pFaixaId4=25", "pFaixaId8",
       "As Faixas Etárias iniciais não podem ser inferiores que as finais anteriores!"},
      {"reversed salary band 3", "_item=pFaixaSal8&pFaixaSal5=10&pFaixaSal6=5", "pFaixaSal5",
       "A Faixa Salarial 5 não pode ser superior a Faixa 6!"},
      {"twelve months", "_item=pDataFinal&pDataInicial=01/01/2024&pDataFinal=01/01/2025",
       "pDataFinal", "As Competências Inicial e Final devem estar compreendidas entre 12 meses!"},
      {"eleven months", "_item=pDataFinal&pDataInicial=01/01/2024&pDataFinal=01/12/2024", nullptr,
       nullptr},
      {"a date that is none", "_item=pDataInicial&pDataInicial=31/02/2024", "pDataInicial",
       "'31/02/2024' não é uma data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto response = PostForm("/check", c.fields);
    ASSERT_TRUE(response);
    // The check itself succeeded even when it refuses the item, so the status is 200 in both cases
    // and the verdict is in the JSON.
    ASSERT_EQ(response->status, 200) << response->body;
    const json answer = json::parse(response->body);
    if (c.item == nullptr) {
      EXPECT_TRUE(answer["item"].is_null()) << answer;
      continue;
    }
    EXPECT_EQ(answer["item"], c.item);
    EXPECT_NE(answer["message"].get<std::string>().find(c.message), std::string::npos) << answer;
  }
}

// The browser's checks may not have run, so posting the form must apply them again. The answer is
// the form itself with status 422, not a redirect to a run.
TEST_F(WebServerTest, ARefusedFormRunsNothingAndShowsTheMessageNextToItsItem) {
  Start();
  const auto response = PostForm("/run", "pFaixaId1=30&pFaixaId2=20");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 422);
  EXPECT_FALSE(response->has_header("Location"));
  // The span's id is m- and the item's name, and the field points to it through aria-describedby,
  // so screen readers announce the message with the field. The two checks together pin both ends
  // of that link.
  EXPECT_NE(
      response->body.find("<span class=\"message\" id=\"m-pFaixaId1\" data-origin=\"pFaixaId1\""
                          " role=\"alert\">A Faixa Etária 1 não pode ser superior a Faixa "
                          "2!</span>"),
      std::string::npos);
  // What was typed is shown again.
  EXPECT_NE(response->body.find("name=\"pFaixaId1\" data-item=\"pFaixaId1\" "
                                "aria-describedby=\"m-pFaixaId1\" value=\"30\""),
            std::string::npos);
}

// The same names are followed through each output: escaped in the HTML shown in the browser, and
// unchanged in the downloads, where markup has no meaning.
TEST_F(WebServerTest, NamesFromTheDatabaseAreShownEscaped) {
  Start();
  const auto started = PostForm("/run", "pQuebra=3&pDataInicial=01/01/2024&pDataFinal=01/12/2024");
  ASSERT_TRUE(started);
  ASSERT_EQ(started->status, 303) << started->body;
  // Location is the path of the run, /runs/ and its id; the progress, the framed view and the
  // downloads all hang below it.
  const std::string run = started->get_header_value("Location");
  EXPECT_EQ(WaitForEnd(run)["state"], "finished");
  // The run's page holds no name; its report, in a frame of the page, holds them escaped and
  // may be framed by this server only.
  const auto page = client_->Get(run.c_str());
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<iframe id=\"report-frame\" src=\"" + run + "/view.html\""),
            std::string::npos);
  const auto framed = client_->Get((run + "/view.html").c_str());
  ASSERT_TRUE(framed);
  // The report has a policy of its own, looser for styles, since it carries them inline, and
  // stricter for the rest: with default-src 'none' and no script-src, no script in it can run even
  // if a name slipped through unescaped.
  EXPECT_EQ(framed->get_header_value("Content-Security-Policy"),
            "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'self'; "
            "base-uri 'none'; form-action 'none'");
  // Says the same as frame-ancestors 'self' for browsers that know only the older header.
  EXPECT_EQ(framed->get_header_value("X-Frame-Options"), "SAMEORIGIN");
  // With this header the browser would save the report instead of showing it in the frame.
  EXPECT_FALSE(framed->has_header("Content-Disposition"));
  // Downloaded, the same HTML is a file like every other format.
  const auto html = client_->Get((run + "/report.html").c_str());
  ASSERT_TRUE(html);
  EXPECT_EQ(html->body, framed->body);
  EXPECT_EQ(html->get_header_value("Content-Disposition"),
            "attachment; filename=\"kvrIndicadores.html\"");
  // The raw markup must be absent from both pages, but the escaped form is looked for in the
  // framed report alone, as the run's page does not show the names.
  for (const auto* body : {&page->body, &framed->body}) {
    for (const char* raw : {"<script>alert", "<img src=x", "<b>unit"})
      EXPECT_EQ(body->find(raw), std::string::npos) << raw;
  }
  for (const char* escaped :
       {"&lt;script&gt;alert(", "&lt;img src=x onerror=alert(1)&gt;", "&lt;/pre&gt;&lt;b&gt;unit"})
    EXPECT_NE(framed->body.find(escaped), std::string::npos) << escaped;
  // The downloads hold the names as they are, each in its own type.
  const auto text = client_->Get((run + "/report.txt").c_str());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(text->get_header_value("Content-Disposition"),
            "attachment; filename=\"kvrIndicadores.txt\"");
  // Plain text has no markup, so escaping here would print the entities to the reader.
  EXPECT_NE(text->body.find("<script>alert(\"x\")</script> & 'Co'"), std::string::npos);
  const auto csv = client_->Get((run + "/report.csv").c_str());
  ASSERT_TRUE(csv);
  EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=utf-8");
  // CSV puts a field with quotes in quotes and doubles those inside, so alert("x") becomes
  // alert(""x"") and the single quotes stay as they are.
  EXPECT_NE(csv->body.find("\"<script>alert(\"\"x\"\")</script> & 'Co'\""), std::string::npos)
      << csv->body.substr(0, 400);
  const auto xlsx = client_->Get((run + "/report.xlsx").c_str());
  ASSERT_TRUE(xlsx);
  EXPECT_EQ(xlsx->get_header_value("Content-Type"),
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  // An xlsx file is a ZIP archive, and these four bytes open its first entry.
  EXPECT_EQ(xlsx->body.substr(0, 4), std::string("PK\x03\x04", 4));
}

// The one employee was admitted in March 2024, so the year 2020 has nothing to print and 2024
// does. The dates are typed in each language's own order: 12/1/2020 is the first of December in
// en-US.
TEST_F(WebServerTest, ARunThatPrintsNothingSaysSoInTheUsersLanguage) {
  Start();
  const struct {
    const char* language;
    const char* period;
    const char* notice;  // empty: none
  } cases[] = {
      {"pt-BR", "pDataInicial=01/01/2020&pDataFinal=01/12/2020",
       "Nenhum dado para os parâmetros informados."},
      {"en-US", "pDataInicial=1/1/2020&pDataFinal=12/1/2020", "No data for the parameters given."},
      {"pt-BR", "pDataInicial=01/01/2024&pDataFinal=01/12/2024", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.period);
    const std::string fields = std::string("pQuebra=3&") + c.period;
    const auto started =
        Post("/run", "_csrf=" + Csrf() + "&" + fields, {{"Accept-Language", c.language}});
    ASSERT_TRUE(started);
    ASSERT_EQ(started->status, 303) << started->body;
    const std::string run = started->get_header_value("Location");
    EXPECT_EQ(WaitForEnd(run)["state"], "finished");
    const auto page = client_->Get(run.c_str(), {{"Accept-Language", c.language}});
    ASSERT_TRUE(page);
    // Both languages are searched because the run that prints something must show neither notice,
    // whichever language a mistake might pick.
    const size_t notice = page->body.find("No data for the parameters given.");
    const size_t aviso = page->body.find("Nenhum dado para os parâmetros informados.");
    if (*c.notice == '\0') {
      EXPECT_EQ(notice, std::string::npos);
      EXPECT_EQ(aviso, std::string::npos);
    } else {
      EXPECT_NE(page->body.find(c.notice), std::string::npos) << page->body;
    }
  }
}

// The same database, day, locale and parameters go through the server and through the command
// line, and the two texts must be equal byte for byte.
TEST_F(WebServerTest, AReportInTheBrowsersLanguageIsTheOneTheCommandLinePrints) {
  Start();
  const struct {
    const char* acceptLanguage;
    const char* locale;
    const char* lang;
    const char* first;
    const char* last;
    const char* month;
  } cases[] = {
      {"pt-BR,pt;q=0.9", "pt-BR", "lang=\"pt-BR\"", "01/01/2024", "01/12/2024", "dezembro"},
      {"en-US,en;q=0.9", "en-US", "lang=\"en-US\"", "1/1/2024", "12/1/2024", "December"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const httplib::Headers language{{"Accept-Language", c.acceptLanguage}};
    const auto form = client_->Get("/", language);
    ASSERT_TRUE(form);
    EXPECT_NE(form->body.find(c.lang), std::string::npos);
    // The date defaults are written in the language's short form.
    EXPECT_NE(form->body.find(std::string("value=\"") + c.first + "\""), std::string::npos);

    const std::string fields =
        std::string("pQuebra=3&pDataInicial=") + c.first + "&pDataFinal=" + c.last;
    const auto started = Post("/run", "_csrf=" + Csrf() + "&" + fields, language);
    ASSERT_TRUE(started);
    ASSERT_EQ(started->status, 303) << started->body;
    const std::string run = started->get_header_value("Location");
    EXPECT_EQ(WaitForEnd(run)["state"], "finished");
    // No language is sent with this request, yet the month comes out in the run's: the report's
    // language is fixed when the run starts, not when it is fetched.
    const auto text = client_->Get((run + "/report.txt").c_str());
    ASSERT_TRUE(text);
    EXPECT_NE(text->body.find(c.month), std::string::npos);

    // The dates are passed as typed in the form, so --locale has to make the command line read
    // them in the same order.
    const ProcessResult printed =
        RunNrw({"run", "--db", database_.Path(), "--locale", c.locale, "--today", "2025-06-01",
                "-p", "pQuebra=3", "-p", std::string("pDataInicial=") + c.first, "-p",
                std::string("pDataFinal=") + c.last});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(text->body, printed.out);
  }
}

// The order of the steps matters. The lock must be taken before the first run starts, so that the
// run is still going when the second is posted, and must be released after the cancel, or the run
// could finish before it is cancelled.
TEST_F(WebServerTest, MaxRunsRefusesWithAReasonAndCancelStopsARun) {
  WebServerSettings settings = Settings();
  settings.maxRuns = 1;
  Start(settings);
  // A writer holding the database keeps the first run waiting for its first read.
  database_.Exec("BEGIN EXCLUSIVE");
  const auto first = PostForm("/run", "");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 303);
  const std::string run = first->get_header_value("Location");

  const auto second = PostForm("/run", "pQuebra=2");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 429);
  EXPECT_NE(second->body.find("Já há 1 relatórios em execução, o máximo deste servidor"),
            std::string::npos);
  // The refused form comes back with what was chosen, so the user can send it again later.
  EXPECT_NE(second->body.find("<option value=\"2\" selected>"), std::string::npos);

  const auto cancel = PostForm(run + "/cancel", "");
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->status, 303);
  // Cancelling leads back to the page of the run, where its end is shown.
  EXPECT_EQ(cancel->get_header_value("Location"), run);
  database_.Exec("COMMIT");
  const json progress = WaitForEnd(run);
  EXPECT_EQ(progress["state"], "cancelled");
  // The run never got past its first read, so not one statement counts as executed.
  EXPECT_EQ(progress["statements"], 0);
  // Said in the run's language, without the statement it stopped.
  EXPECT_EQ(progress["message"], "a execução foi cancelada");
  const auto report = client_->Get((run + "/report.txt").c_str());
  ASSERT_TRUE(report);
  // The run exists but has no report to give, which is a conflict and not the 404 of an unknown
  // run.
  EXPECT_EQ(report->status, 409);
  const auto page = client_->Get(run.c_str());
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("A execução foi cancelada."), std::string::npos);

  // With the first run over, the next one is taken.
  const auto third = PostForm("/run", "");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->status, 303);
  // Waiting for the end also shows that the cancelled run left the database usable.
  EXPECT_EQ(WaitForEnd(third->get_header_value("Location"))["state"], "finished");
}

// Dates are typed in the language of the request and stored in ISO form, so a preset can be opened
// in another language: 01/02/2024 typed in pt-BR is stored as 2024-02-01 and shown as 2/1/2024 in
// en-US.
TEST_F(WebServerTest, PresetsAreSavedAsJsonAndLoadIntoTheForm) {
  Start();
  const auto saved = PostForm("/presets",
                              "_preset=anual-2024&pQuebra=3&pDataInicial=01/02/2024"
                              "&pDataFinal=01/12/2024&pCodigoEmpresa=1;2");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->status, 303) << saved->body;
  EXPECT_EQ(saved->get_header_value("Location"), "/?preset=anual-2024&saved=1");
  const json file = json::parse(ReadFile(presets_.File("presets/anual-2024.json")));
  EXPECT_EQ(file["report"], "kvrIndicadores");
  EXPECT_EQ(file["parameters"]["pQuebra"], "3");
  EXPECT_EQ(file["parameters"]["pDataInicial"], "2024-02-01");
  EXPECT_EQ(file["parameters"]["pCodigoEmpresa"], "1;2");

  // Loaded under another locale, the dates read in its form.
  const auto loaded = client_->Get("/?preset=anual-2024", {{"Accept-Language", "en-US,en;q=0.8"}});
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->status, 200);
  EXPECT_NE(loaded->body.find("value=\"2/1/2024\""), std::string::npos);
  EXPECT_NE(loaded->body.find("<option value=\"3\" selected>"), std::string::npos);
  EXPECT_NE(loaded->body.find("<option value=\"anual-2024\" selected>anual-2024</option>"),
            std::string::npos);
  // The notice depends on saved=1 in the address, which this request does not have. The English
  // text is searched because the page was asked for in English.
  EXPECT_EQ(loaded->body.find("Preset saved."), std::string::npos) << "only after saving";
  const auto afterSaving = client_->Get(saved->get_header_value("Location").c_str());
  ASSERT_TRUE(afterSaving);
  EXPECT_NE(afterSaving->body.find("Predefinição salva."), std::string::npos);

  // The name becomes a file name, so what could leave the folder, hide the file or make an awkward
  // name is refused: nothing at all, a path, a leading dot, spaces, and a name that is too long.
  for (const char* name : {"", "../escape", "a/b", ".hidden", "nome com espaço",
                           "x12345678901234567890123456789012345678901234567890123456789012345"}) {
    SCOPED_TRACE(name);
    const auto refused = PostForm("/presets", std::string("_preset=") + name + "&pQuebra=2");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_NE(refused->body.find("nome de predefinição inválido"), std::string::npos);
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(presets_.File("presets")))
    files.push_back(entry.path().filename().string());
  // The folder holds the one preset saved above, so none of the refused names left a file, not
  // even a partial one.
  EXPECT_EQ(files, std::vector<std::string>{"anual-2024.json"});

  // A preset edited by hand into a value its editor refuses loads with the message there.
  std::ofstream(presets_.File("presets/editado.json"))
      << R"({"report": "kvrIndicadores", "parameters": {"pDataInicial": "31/02/2024"}})";
  const auto edited = client_->Get("/?preset=editado");
  ASSERT_TRUE(edited);
  // The form opens all the same, with the message at the item, so the user can correct the value
  // there.
  EXPECT_EQ(edited->status, 200);
  EXPECT_NE(edited->body.find("data-origin=\"pDataInicial\" role=\"alert\">&#39;31/02/2024&#39; "
                              "não é uma data"),
            std::string::npos);
}

// These entries are refused by the parsing of the filter: x is no code and 5-1 is a reversed
// range. The user sees it as any other refused form, with status 422, the message at the item and
// no redirect.
TEST_F(WebServerTest, ARunThatRefusesAnItemComesBackAsTheFormWithItsEntries) {
  Start();
  const struct {
    const char* language;
    const char* fields;
    const char* item;
    const char* message;
  } cases[] = {
      {"pt-BR", "pQuebra=3&pCodigoEstab=x&pDataInicial=01/01/2024&pDataFinal=01/12/2024",
       "pCodigoEstab", "Filtro inválido: &quot;x&quot; não é um código."},
      {"en-US", "pQuebra=3&pCodigoEmpresa=5-1&pDataInicial=1/1/2024&pDataFinal=12/1/2024",
       "pCodigoEmpresa", "This is not a valid filter: &quot;5-1&quot; is a reversed range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const auto refused =
        Post("/run", "_csrf=" + Csrf() + "&" + c.fields, {{"Accept-Language", c.language}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);
    EXPECT_FALSE(refused->has_header("Location"));
    const std::string at = std::string("id=\"m-") + c.item + "\" data-origin=\"" + c.item +
                           "\" role=\"alert\">" + c.message;
    EXPECT_NE(refused->body.find(at), std::string::npos) << refused->body;
    // Never the column of the statement, and the entries are there as typed.
    EXPECT_EQ(refused->body.find("fl.Codigo"), std::string::npos);
    const std::string fields = c.fields;
    // Cuts the typed value out of the case's own fields, from behind the = to the next &. For
    // pCodigoEstab the name is found at 10 and is 12 long, so the value starts at 23; the & is at
    // 24, which leaves one character, "x". The item must therefore not be the last field.
    const std::string typed = fields.substr(
        fields.find(c.item) + strlen(c.item) + 1,
        fields.find('&', fields.find(c.item)) - fields.find(c.item) - strlen(c.item) - 1);
    EXPECT_NE(
        refused->body.find("name=\"" + std::string(c.item) + "\" data-item=\"" + c.item +
                           "\" aria-describedby=\"m-" + c.item + "\" value=\"" + typed + "\""),
        std::string::npos);
  }
}

TEST_F(WebServerTest, ANewRunStartsFromTheLastRunsEntries) {
  Start();
  const auto started =
      PostForm("/run", "pQuebra=2&pCodigoEmpresa=1&pDataInicial=01/02/2024&pDataFinal=01/11/2024");
  ASSERT_TRUE(started);
  ASSERT_EQ(started->status, 303);
  const std::string run = started->get_header_value("Location");
  EXPECT_EQ(WaitForEnd(run)["state"], "finished");
  const auto page = client_->Get(run.c_str());
  ASSERT_TRUE(page);
  // Drops the six characters of /runs/ and keeps the id, which the form's address takes as a
  // parameter.
  const std::string again = "/?run=" + run.substr(6);
  EXPECT_NE(page->body.find("<a href=\"" + again + "\" class=\"new-run\">Nova execução</a>"),
            std::string::npos);
  const auto form = client_->Get(again.c_str());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  // The entries differ from the form's defaults, so finding them shows that they came from the
  // run.
  EXPECT_NE(form->body.find("<option value=\"2\" selected>"), std::string::npos);
  for (const char* value : {"value=\"01/02/2024\"", "value=\"01/11/2024\"", "value=\"1\""})
    EXPECT_NE(form->body.find(value), std::string::npos) << value;
}

TEST_F(WebServerTest, APresetKeepsOnlyWhatDiffersFromTheDefaults) {
  Start();
  // The form as shown, one item changed: only that item is kept, so the dates and the
  // emission date follow "today" when the preset is loaded another day.
  const auto shown = client_->Get("/");
  ASSERT_TRUE(shown);
  // Apart from pQuebra, each value equals its default for the day 2025-06-01, sent as the browser
  // sends it, with every field filled. Telling a default from a choice is therefore left to the
  // server.
  const auto saved = PostForm("/presets",
                              "_preset=so-quebra&pQuebra=3&pDataInicial=01/01/2024"
                              "&pDataFinal=01/12/2024&pDataEmissao=01/06/2025&pFaixaId1=0");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->status, 303) << saved->body;
  const json file = json::parse(ReadFile(presets_.File("presets/so-quebra.json")));
  // The doubled braces build a JSON object with one pair. The comparison is of the whole object,
  // so a default that was kept by mistake would fail it.
  EXPECT_EQ(file["parameters"], json({{"pQuebra", "3"}}));

  const auto typed = PostForm("/presets", "_preset=emissao&pDataEmissao=15/05/2025");
  ASSERT_TRUE(typed);
  const json other = json::parse(ReadFile(presets_.File("presets/emissao.json")));
  // The counterpart: an emission date that differs from the day's default is a choice and is kept,
  // in ISO form.
  EXPECT_EQ(other["parameters"], json({{"pDataEmissao", "2025-05-15"}}));

  // Loaded a year later, what was left alone is that day's default.
  WebServerSettings later = Settings();
  // Settings gives the same preset folder, so the second server finds the file the first one
  // saved. With the day one year on, the emission date becomes 01/06/2026 and the period starts on
  // 01/01/2025, while the saved pQuebra stays 3.
  later.today = "2026-06-01";
  Start(later);
  const auto loaded = client_->Get("/?preset=so-quebra");
  ASSERT_TRUE(loaded);
  EXPECT_NE(loaded->body.find("value=\"01/06/2026\""), std::string::npos);
  EXPECT_NE(loaded->body.find("value=\"01/01/2025\""), std::string::npos);
  EXPECT_NE(loaded->body.find("<option value=\"3\" selected>"), std::string::npos);
}

// Eight threads send ten rounds each, a form and a check, and compare both answers with the
// language they asked for. A language kept in state shared between requests would show up here as
// a text from the wrong one.
TEST_F(WebServerTest, RequestsInTwoLanguagesAtOnceEachGetTheirOwn) {
  Start();
  const struct {
    const char* acceptLanguage;
    const char* lang;
    const char* run;
    const char* date;  // a typing refusal, from the catalogue
  } languages[] = {
      {"pt-BR", "lang=\"pt-BR\"", ">Executar</button>", "não é uma data"},
      {"en-US", "lang=\"en-US\"", ">Run</button>", "is not a date"},
  };
  // One pair serves every thread. Csrf is not called again while they run, because it writes
  // csrf_, which they read.
  const std::string csrf = Csrf();
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int t = 0; t < 8; ++t) {
    // The thread's number is copied, since the loop goes on changing it; everything else is taken
    // by reference and lives until the threads are joined.
    threads.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", server_->Port());
      client.set_read_timeout(20, 0);
      for (int request = 0; request < 10; ++request) {
        // The languages alternate within a thread and between neighbours: thread 0 starts with
        // Portuguese and thread 1 with English, and both switch at each request.
        const auto& language = languages[(t + request) % 2];
        const auto form = client.Get("/", {{"Accept-Language", language.acceptLanguage}});
        const auto check = client.Post(
            "/check",
            {{"Accept-Language", language.acceptLanguage}, {"Cookie", "nrw_csrf=" + csrf_}},
            "_csrf=" + csrf + "&_item=pDataInicial&pDataInicial=31/31/2024", kForm);
        // A missing answer is tested before its body is read, and counts as wrong. The threads add
        // to an atomic counter, and one expectation after the join judges the result.
        if (!form || form->body.find(language.lang) == std::string::npos ||
            form->body.find(language.run) == std::string::npos || !check ||
            check->body.find(language.date) == std::string::npos)
          ++wrong;
      }
    });
  }
  // All threads are joined before the count is read and before the objects they refer to go out of
  // scope.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, 0);
}

// Checks the final figures of a real run first, then the wording of the progress with figures set
// by hand.
TEST_F(WebServerTest, ProgressCountsTheStatementsTheRunAnnouncedThenTheRows) {
  Start();
  const auto started = PostForm("/run", "pQuebra=3&pDataInicial=01/01/2024&pDataFinal=01/12/2024");
  ASSERT_TRUE(started);
  ASSERT_EQ(started->status, 303);
  const json progress = WaitForEnd(started->get_header_value("Location"));
  EXPECT_EQ(progress["state"], "finished");
  EXPECT_GT(progress["announced"].get<int>(), 10);
  // Announced is a lower bound and not the exact number: a run may execute more statements than it
  // announced.
  EXPECT_GE(progress["statements"].get<int>(), progress["announced"].get<int>());
  EXPECT_GT(progress["total"].get<int>(), 0);
  EXPECT_EQ(progress["position"], progress["total"]);
  nrw::app::RunProgress statements;
  statements.statements = 5;
  statements.announced = 20;
  const nrw::app::WebTexts texts = nrw::app::TextsFor("pt-BR");
  // Without a total of rows the text counts statements, 5 of 20; once total is set to 40 it counts
  // rows, 10 of 40, though the statement figures are still there.
  EXPECT_EQ(nrw::app::ProgressText(texts, statements), "5 de 20 consultas executadas");
  statements.total = 40;
  statements.position = 10;
  EXPECT_EQ(nrw::app::ProgressText(texts, statements), "10 de 40 linhas impressas");
}

// Browsers ask for /favicon.ico on their own, so that address gives the same kind of image as the
// one the page links to, with the type of an SVG despite the name.
TEST_F(WebServerTest, TheSiteHasAnIcon) {
  Start();
  for (const char* path : {"/static/nrw.svg", "/favicon.ico"}) {
    SCOPED_TRACE(path);
    const auto icon = client_->Get(path);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 200);
    EXPECT_EQ(icon->get_header_value("Content-Type"), "image/svg+xml");
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // body begins with the tag.
    EXPECT_EQ(icon->body.rfind("<svg", 0), 0u);
  }
  const auto form = client_->Get("/");
  ASSERT_TRUE(form);
  EXPECT_NE(form->body.find("<link rel=\"icon\" href=\"/static/nrw.svg\""), std::string::npos);
}

}  // namespace
}  // namespace nrwtest
