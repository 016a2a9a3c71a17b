// Routes and request rules of the web front end, on cpp-httplib.
#include "app/WebServer.h"

#include <arpa/inet.h>  // inet_pton

#include <httplib.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "app/Presets.h"
#include "app/ReportOutput.h"
#include "app/ReportRuns.h"
#include "app/UsageError.h"
#include "app/WebAssets.h"
#include "app/WebForm.h"
#include "app/WebPages.h"
#include "app/WebRequest.h"
#include "app/WebTexts.h"
#include "nrw/Exception.h"
#include "nrw/HtmlText.h"
#include "nrw/Locale.h"
#include "nrw/Render.h"

namespace nrw::app {

using render::EscapeHtml;
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr const char* kCsrfCookie = "nrw_csrf";
constexpr const char* kTokenCookie = "nrw_token";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";

// A request refused with a status and a message for the person who sent it.
class HttpRefusal : public Exception {
 public:
  HttpRefusal(int status, std::string message) : Exception(std::move(message)), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

bool WantsJson(const Request& request) {
  return request.get_header_value("Accept").find("application/json") != std::string::npos;
}

struct ReportFormat {
  const char* extension;
  const char* format;  // as nrw run --format names it
  const char* label;
  const char* contentType;
};

constexpr ReportFormat kFormats[] = {
    {"pdf", "pdf", "PDF (.pdf)", "application/pdf"},
    {"xlsx", "xlsx", "Excel (.xlsx)",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"csv", "csv", "CSV (.csv)", "text/csv; charset=utf-8"},
    {"html", "html", "HTML (.html)", "text/html; charset=utf-8"},
    {"txt", "text", "Texto (.txt)", "text/plain; charset=utf-8"},
    {"jsonl", "jsonl", "JSON Lines (.jsonl)", "application/x-ndjson; charset=utf-8"},
};

constexpr std::pair<const char*, const char*> kProtectiveHeaders[] = {
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
     "connect-src 'self'; frame-src 'self'; form-action 'self'; frame-ancestors 'none'; "
     "base-uri 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};

// The HTML report is shown in a frame of the run's page. It carries its own policy (its one
// style sheet by hash, nothing else); this one adds that only the run's page may frame it.
constexpr const char* kFramedReportPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'self'; base-uri 'none'; "
    "form-action 'none'";

const char* StatusText(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 422:
      return "Unprocessable Content";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    default:
      return status < 500 ? "Bad Request" : "Server Error";
  }
}

const char* StateName(RunState state) {
  switch (state) {
    case RunState::Running:
      return "running";
    case RunState::Finished:
      return "finished";
    case RunState::Failed:
      return "failed";
    case RunState::Cancelled:
      return "cancelled";
  }
  return "running";
}

// The name in a Host header, without its port: "127.0.0.1", "::1".
std::string HostName(const std::string& header) {
  if (!header.empty() && header.front() == '[') {
    const size_t close = header.find(']');
    return close == std::string::npos ? header : header.substr(1, close - 1);
  }
  return header.substr(0, header.find(':'));
}

}  // namespace

bool IsLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1")
    return true;
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1)
    return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

// The server with its settings and runs; every handler is a member.
class WebServer::Routes {
 public:
  explicit Routes(WebServerSettings settings)
      : settings_(std::move(settings)),
        presets_(settings_.presetFolder),
        runs_(settings_.database, settings_.maxRuns, settings_.jobs) {
    server_.set_payload_max_length(kMaxBodyBytes);
    server_.set_read_timeout(10, 0);
    server_.set_write_timeout(10, 0);
    server_.set_keep_alive_max_count(100);
    // Every answer, refusals included, gets these unless its handler set its own.
    server_.set_post_routing_handler([](const Request&, Response& response) {
      for (const auto& [name, value] : kProtectiveHeaders) {
        if (!response.has_header(name))
          response.set_header(name, value);
      }
    });
    server_.set_pre_routing_handler(
        [this](const Request& request, Response& response) { return Admit(request, response); });
    server_.set_error_handler([this](const Request& request, Response& response) {
      if (response.body.empty())
        Refuse(request, response, response.status, DefaultMessage(request, response.status));
    });
    server_.set_exception_handler(
        [this](const Request& request, Response& response, std::exception_ptr error) {
          std::string message = "internal error";
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            message = e.what();
          } catch (...) {
          }
          Refuse(request, response, 500, message);
        });

    server_.Get("/", Handler(&Routes::ShowForm));
    server_.Post("/check", Handler(&Routes::Check));
    server_.Post("/run", Handler(&Routes::Run));
    server_.Post("/presets", Handler(&Routes::SavePreset));
    server_.Get(R"(/runs/([0-9a-f]{32}))", Handler(&Routes::ShowRun));
    server_.Get(R"(/runs/([0-9a-f]{32})/progress)", Handler(&Routes::Progress));
    server_.Post(R"(/runs/([0-9a-f]{32})/cancel)", Handler(&Routes::Cancel));
    server_.Get(R"(/runs/([0-9a-f]{32})/report\.([a-z]+))", Handler(&Routes::Report));
    server_.Get("/static/nrw.css", [](const Request&, Response& response) {
      response.set_content(std::string(kWebStyleSheet), "text/css; charset=utf-8");
    });
    server_.Get("/static/nrw.js", [](const Request&, Response& response) {
      response.set_content(std::string(kWebScript), "text/javascript; charset=utf-8");
    });
  }

  int Bind() {
    if (settings_.port == 0) {
      const int port = server_.bind_to_any_port(settings_.host);
      if (port < 0)
        throw Exception("cannot listen on " + settings_.host);
      return port;
    }
    if (!server_.bind_to_port(settings_.host, settings_.port))
      throw Exception(fmt::format("cannot listen on {}:{}", settings_.host, settings_.port));
    return settings_.port;
  }
  bool Listen() { return server_.listen_after_bind(); }
  void Stop() { server_.stop(); }

 private:
  using Member = void (Routes::*)(const Request&, Response&);

  // A member as a handler; a refusal it raises becomes its response.
  httplib::Server::Handler Handler(Member member) {
    return [this, member](const Request& request, Response& response) {
      try {
        (this->*member)(request, response);
      } catch (const HttpRefusal& refusal) {
        Refuse(request, response, refusal.Status(), refusal.Message());
      }
    };
  }

  // The locale of a request and its front-end words.
  struct RequestLocale {
    LocaleSettings settings;
    const WebTexts* texts;
  };
  RequestLocale LocaleOf(const Request& request) const {
    const std::string tag =
        ChooseLocale(settings_.locale, request.get_header_value("Accept-Language"));
    return {LocaleSettings::FromTag(tag), &TextsFor(tag)};
  }

  std::string DefaultMessage(const Request& request, int status) const {
    const WebTexts& texts = *LocaleOf(request).texts;
    switch (status) {
      case 404:
        return texts.notFound;
      case 413:
        return fmt::format("the request is larger than {} bytes", kMaxBodyBytes);
      default:
        return StatusText(status);
    }
  }

  void Refuse(const Request& request, Response& response, int status,
              const std::string& message) const {
    response.status = status;
    if (WantsJson(request)) {
      response.set_content(json{{"error", message}}.dump(), kJson);
      return;
    }
    const RequestLocale locale = LocaleOf(request);
    response.set_content(
        RenderMessagePage(*locale.texts, fmt::format("{} {}", status, StatusText(status)), message),
        kHtml);
  }

  // The access token: from the Authorization header, the cookie, or once from ?token=,
  // which sets the cookie and sends the browser to the same page without it.
  httplib::Server::HandlerResponse Admit(const Request& request, Response& response) {
    if (settings_.token.empty()) {
      // Without a token only the loopback address is served, and only by that name: a page
      // elsewhere whose name is made to point at 127.0.0.1 gets nothing.
      if (request.has_header("Host") && !IsLoopback(HostName(request.get_header_value("Host")))) {
        Refuse(request, response, 403,
               "this server answers only to its loopback address (127.0.0.1, localhost or ::1)");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    }
    std::string offered = CookieValue(request.get_header_value("Cookie"), kTokenCookie);
    const std::string authorization = request.get_header_value("Authorization");
    if (authorization.rfind("Bearer ", 0) == 0)
      offered = authorization.substr(7);
    if (SameSecret(offered, settings_.token))
      return httplib::Server::HandlerResponse::Unhandled;
    if (request.method == "GET" && request.has_param("token") &&
        SameSecret(request.get_param_value("token"), settings_.token)) {
      response.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + settings_.token +
                                            "; Path=/; HttpOnly; SameSite=Strict");
      // Back to the same page; a path such as "//host" would leave this server.
      const bool local = request.path.rfind('/', 0) == 0 && request.path.rfind("//", 0) != 0;
      response.set_redirect(local ? request.path : "/", 303);
      return httplib::Server::HandlerResponse::Handled;
    }
    Refuse(request, response, 401,
           "this server needs its access token: open the address nrw printed at start, "
           "ending in ?token=...");
    return httplib::Server::HandlerResponse::Handled;
  }

  // The CSRF token of the browser, set as a cookie the first time; forms carry it back.
  std::string CsrfToken(const Request& request, Response& response) const {
    std::string token = CookieValue(request.get_header_value("Cookie"), kCsrfCookie);
    if (token.size() != 32) {
      token = RandomHex();
      response.set_header("Set-Cookie", std::string(kCsrfCookie) + "=" + token +
                                            "; Path=/; HttpOnly; SameSite=Strict");
    }
    return token;
  }

  // A POST's fields, after its form type and CSRF token are checked.
  FormFields PostedFields(const Request& request) const {
    const std::string type = request.get_header_value("Content-Type");
    if (type.rfind("application/x-www-form-urlencoded", 0) != 0)
      throw HttpRefusal(415, "the request must be a form (application/x-www-form-urlencoded)");
    std::optional<FormFields> fields = ParseFormBody(request.body, kMaxFormFields);
    if (!fields)
      throw HttpRefusal(400, "the form data is malformed");
    const std::string cookie = CookieValue(request.get_header_value("Cookie"), kCsrfCookie);
    std::string sent;
    for (const auto& [name, value] : *fields) {
      if (name == "_csrf")
        sent = value;
    }
    if (cookie.empty() || !SameSecret(cookie, sent))
      throw HttpRefusal(403,
                        "the form's security token is missing or does not match; reload the "
                        "form and send it again");
    return *std::move(fields);
  }

  // The item values of a form (fields not starting with '_'), each at most once.
  static FormValues ItemValues(const FormFields& fields) {
    FormValues values;
    for (const auto& [name, value] : fields) {
      if (name.front() == '_')
        continue;
      for (const auto& [seen, ignored] : values) {
        if (seen == name)
          throw HttpRefusal(400, "the parameter '" + name + "' is given twice");
      }
      values.emplace_back(name, value);
    }
    return values;
  }

  static std::string Field(const FormFields& fields, const std::string& name) {
    for (const auto& [field, value] : fields) {
      if (field == name)
        return value;
    }
    return {};
  }

  TDateTime TodayOf() const { return ResolveToday(settings_.today); }

  std::unique_ptr<WebForm> OpenWebForm(const RequestLocale& locale) const {
    return std::make_unique<WebForm>(settings_.report, TodayOf(), locale.settings);
  }

  // Types the values; an unknown item is a malformed request.
  static std::vector<FieldMessage> TypeValues(WebForm& form, const FormValues& values) {
    try {
      return form.Type(values);
    } catch (const UsageError& error) {
      throw HttpRefusal(400, error.Message());
    }
  }

  FormPage PageOf(WebForm& form, const RequestLocale& locale, const Request& request,
                  Response& response) const {
    FormPage page;
    page.title = form.Report().Definition().title;
    page.rows = form.Rows();
    page.csrf = CsrfToken(request, response);
    page.presets = presets_.Names();
    page.dateFormat = locale.settings.shortDateFormat;
    return page;
  }

  void SendForm(const RequestLocale& locale, const FormPage& page, Response& response,
                int status = 200) const {
    response.status = status;
    response.set_content(RenderFormPage(*locale.texts, page), kHtml);
  }

  void ShowForm(const Request& request, Response& response) {
    const RequestLocale locale = LocaleOf(request);
    const ThreadLocaleScope scope(locale.settings);
    std::unique_ptr<WebForm> form = OpenWebForm(locale);
    std::string presetName;
    std::string notice;
    std::vector<FieldMessage> refused;
    if (request.has_param("preset")) {
      presetName = request.get_param_value("preset");
      Preset preset;
      try {
        preset = presets_.Load(presetName);
      } catch (const UsageError& error) {
        throw HttpRefusal(404, error.Message());
      }
      if (preset.report != settings_.report)
        throw HttpRefusal(404, "the preset '" + presetName + "' belongs to another report");
      // A value its editor refuses (the file was edited by hand) shows its message.
      refused = TypeValues(*form, form->FromPreset(preset.parameters));
      if (request.has_param("saved"))
        notice = locale.texts->presetSaved;
    }
    FormPage page = PageOf(*form, locale, request, response);
    for (const FieldMessage& message : refused)
      page.messages.emplace(message.item, message.message);
    page.preset = presetName;
    page.notice = notice;
    SendForm(locale, page, response);
  }

  void Check(const Request& request, Response& response) {
    const FormFields fields = PostedFields(request);
    const RequestLocale locale = LocaleOf(request);
    const ThreadLocaleScope scope(locale.settings);
    std::unique_ptr<WebForm> form = OpenWebForm(locale);
    const std::string left = Field(fields, "_item");
    const std::vector<FieldMessage> refused = TypeValues(*form, ItemValues(fields));
    std::optional<FieldMessage> answer;
    for (const FieldMessage& message : refused) {
      if (message.item == left)
        answer = message;
    }
    if (!answer) {
      try {
        answer = form->Leave(left);
      } catch (const UsageError& error) {
        throw HttpRefusal(400, error.Message());
      }
    }
    json body{{"left", left}, {"item", nullptr}, {"message", nullptr}};
    if (answer) {
      body["item"] = answer->item;
      body["message"] = answer->message;
    }
    response.set_content(body.dump(), kJson);
  }

  void Run(const Request& request, Response& response) {
    const FormFields fields = PostedFields(request);
    const RequestLocale locale = LocaleOf(request);
    const ThreadLocaleScope scope(locale.settings);
    std::unique_ptr<WebForm> form = OpenWebForm(locale);
    std::vector<FieldMessage> refused = TypeValues(*form, ItemValues(fields));
    if (refused.empty()) {
      if (std::optional<FieldMessage> message = form->LeaveEvery())
        refused.push_back(*message);
    }
    if (!refused.empty()) {
      FormPage page = PageOf(*form, locale, request, response);
      for (const FieldMessage& message : refused)
        page.messages.emplace(message.item, message.message);
      page.notice = locale.texts->refused;
      SendForm(locale, page, response, 422);
      return;
    }
    FormPage page = PageOf(*form, locale, request, response);
    try {
      const std::shared_ptr<ReportRun> run = runs_.Start(form->Release(), locale.settings);
      response.set_redirect("/runs/" + run->Id(), 303);
    } catch (const RunsBusy&) {
      // The form is gone with the refused run; open it again to show what was sent.
      form = OpenWebForm(locale);
      TypeValues(*form, ItemValues(fields));
      page.rows = form->Rows();
      page.notice = fmt::format(fmt::runtime(locale.texts->busy), runs_.MaxRunning());
      SendForm(locale, page, response, 429);
    }
  }

  void SavePreset(const Request& request, Response& response) {
    const FormFields fields = PostedFields(request);
    const RequestLocale locale = LocaleOf(request);
    const ThreadLocaleScope scope(locale.settings);
    const std::string name = Field(fields, "_preset");
    std::unique_ptr<WebForm> form = OpenWebForm(locale);
    const std::vector<FieldMessage> refused = TypeValues(*form, ItemValues(fields));
    std::string problem;
    try {
      PresetStore::CheckName(name);
    } catch (const UsageError& error) {
      problem = error.Message();
    }
    if (!problem.empty() || !refused.empty()) {
      FormPage page = PageOf(*form, locale, request, response);
      for (const FieldMessage& message : refused)
        page.messages.emplace(message.item, message.message);
      page.preset = name;
      page.notice = problem.empty() ? locale.texts->refused : problem;
      SendForm(locale, page, response, problem.empty() ? 422 : 400);
      return;
    }
    presets_.Save(name, Preset{settings_.report, form->PresetValues()});
    response.set_redirect("/?preset=" + name + "&saved=1", 303);
  }

  std::shared_ptr<ReportRun> RunOf(const Request& request) const {
    std::shared_ptr<ReportRun> run = runs_.Find(request.matches[1]);
    if (!run)
      throw HttpRefusal(404, "there is no such run (or it ended long ago)");
    return run;
  }

  void ShowRun(const Request& request, Response& response) {
    const std::shared_ptr<ReportRun> run = RunOf(request);
    const RequestLocale locale = LocaleOf(request);
    RunPage page;
    const ThreadLocaleScope scope(run->Locale());
    page.title = run->Title();
    page.runId = run->Id();
    page.progress = run->Progress();
    page.csrf = CsrfToken(request, response);
    page.progressText = ProgressText(*locale.texts, page.progress);
    if (run->Report() != nullptr) {
      page.noData = run->Report()->GetDocument().sections.empty();
      page.reportHtml = fmt::format(
          "<iframe id=\"report-frame\" src=\"/runs/{}/report.html\" title=\"{}\"></iframe>\n",
          run->Id(), EscapeHtml(page.title));
      for (const ReportFormat& format : kFormats) {
        page.downloads.push_back(
            {format.label, "/runs/" + run->Id() + "/report." + format.extension});
      }
    }
    response.set_content(RenderRunPage(*locale.texts, page), kHtml);
  }

  void Progress(const Request& request, Response& response) {
    const std::shared_ptr<ReportRun> run = RunOf(request);
    const RunProgress progress = run->Progress();
    const json body{{"state", StateName(progress.state)},
                    {"statements", progress.statements},
                    {"position", progress.position},
                    {"total", progress.total},
                    {"text", ProgressText(*LocaleOf(request).texts, progress)},
                    {"message", progress.message}};
    response.set_content(body.dump(), kJson);
  }

  void Cancel(const Request& request, Response& response) {
    PostedFields(request);
    const std::shared_ptr<ReportRun> run = RunOf(request);
    run->Cancel();
    response.set_redirect("/runs/" + run->Id(), 303);
  }

  void Report(const Request& request, Response& response) {
    const std::shared_ptr<ReportRun> run = RunOf(request);
    const std::string extension = request.matches[2];
    const ReportFormat* found = nullptr;
    for (const ReportFormat& format : kFormats) {
      if (extension == format.extension)
        found = &format;
    }
    if (found == nullptr)
      throw HttpRefusal(404, "there is no report of the kind '" + extension + "'");
    const TnrwReport* report = run->Report();
    if (report == nullptr)
      throw HttpRefusal(409, "the run has no report: it is running, failed or was cancelled");
    const ThreadLocaleScope scope(run->Locale());
    std::ostringstream out;
    RenderReport(found->format, *report, out);
    if (extension == "html") {
      // Shown in the run's page (a download link saves it all the same).
      response.set_header("Content-Security-Policy", kFramedReportPolicy);
      response.set_header("X-Frame-Options", "SAMEORIGIN");
    } else {
      response.set_header("Content-Disposition", fmt::format("attachment; filename=\"{}.{}\"",
                                                             settings_.report, extension));
    }
    response.set_content(std::move(out).str(), found->contentType);
  }

  const WebServerSettings settings_;
  PresetStore presets_;
  ReportRuns runs_;
  httplib::Server server_;
};

WebServer::WebServer(WebServerSettings settings)
    : routes_(std::make_unique<Routes>(std::move(settings))) {}

WebServer::~WebServer() = default;

int WebServer::Bind() {
  return routes_->Bind();
}

bool WebServer::Listen() {
  return routes_->Listen();
}

void WebServer::Stop() {
  routes_->Stop();
}

}  // namespace nrw::app
