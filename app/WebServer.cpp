// The server assembled: its connections, the admission rule, protective headers, refusals,
// and the routes of the form and of the runs.
#include "app/WebServer.h"

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <regex>
#include <string_view>
#include <utility>
#include <vector>

#include "app/AuditTrail.h"
#include "app/CompanyNames.h"
#include "app/ReportRuns.h"
#include "app/TlsContext.h"
#include "app/WebAdmission.h"
#include "app/WebAssets.h"
#include "app/WebConnections.h"
#include "app/WebFormRoutes.h"
#include "app/WebLocales.h"
#include "app/WebRefusal.h"
#include "app/WebRequest.h"
#include "app/WebRunRoutes.h"
#include "app/WebSignIn.h"
#include "app/WebUserRoutes.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

using httplib::Request;
using httplib::Response;

// Builds the server from its settings and ties requests to the handlers of the form, the runs and
// the users. WebServer hands its calls to Routes, whose constructor sets up TLS, the audit trail,
// admission and the hooks, then registers the routes through Get and Post. A request passes
// admission first, then its route, where a thrown HttpRefusal becomes the answer; other exceptions
// and error answers without a body go to the exception and error handlers, and the headers listed
// here are added last. When sign-in is on, RecordRun writes runs that ended to the audit trail.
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

// Null means plain HTTP. One path without the other still builds a context, so a half-filled
// setting is not silently served as HTTP.
std::unique_ptr<TlsContext> TlsOf(const WebServerSettings& settings) {
  if (settings.tlsCertificate.empty() && settings.tlsKey.empty())
    return nullptr;
  return std::make_unique<TlsContext>(settings.tlsCertificate, settings.tlsKey);
}

std::unique_ptr<AuditTrail> AuditOf(const WebServerSettings& settings) {
  // An audit file named without a users file is ignored: no sign-in, no trail.
  if (settings.usersFile.empty())
    return nullptr;
  return std::make_unique<AuditTrail>(
      settings.auditFile.empty() ? DefaultAuditPath(settings.usersFile) : settings.auditFile);
}

// Depends on the users file as AuditOf does, so the sign-in and the trail are both there or both
// null.
std::unique_ptr<WebSignIn> SignInOf(const WebServerSettings& settings) {
  if (settings.usersFile.empty())
    return nullptr;
  return std::make_unique<WebSignIn>(settings.usersFile, settings.sessionIdle,
                                     !settings.tlsCertificate.empty(), *settings.warnings);
}

// A run's line in the audit trail, once it has stopped running.
void RecordRun(AuditTrail& audit, const ReportRun& run) {
  const RunProgress progress = run.Progress();
  nlohmann::ordered_json details;
  details["run"] = run.Id();
  // The refusal is tested before the state, so a run stopped by a refused item is not listed as
  // failed.
  details["status"] = progress.refusal                        ? "refused"
                      : progress.state == RunState::Finished  ? "finished"
                      : progress.state == RunState::Cancelled ? "cancelled"
                                                              : "failed";
  nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
  for (const auto& [name, value] : run.Parameters())
    parameters[name] = value;
  details["parameters"] = parameters;
  // What was typed and then changed for the run (a company filter cut down to the user's).
  nlohmann::ordered_json typed = nlohmann::ordered_json::object();
  for (const auto& [name, value] : run.Origin().entries) {
    // The contains test comes first because operator[] would add a missing name to `parameters` as
    // null. A filter typed as "1,2,3" and run as "1,2" is kept here; names the run has no
    // parameter for are left out.
    if (parameters.contains(name) && parameters[name] != value)
      typed[name] = value;
  }
  if (!typed.empty())
    details["typed"] = typed;
  details["companies"] = run.Companies();
  details["rows"] = run.Lines();
  const auto ended = run.Ended().value_or(ReportRun::Clock::now());
  // Rounded to the millisecond before the division: 2.3456 s becomes 2346 ms and is written as
  // 2.346.
  details["seconds"] =
      static_cast<double>(
          std::chrono::round<std::chrono::milliseconds>(ended - run.Started()).count()) /
      1000.0;
  if (progress.state == RunState::Failed)
    details["message"] = progress.refusal ? progress.refusal->message : progress.message;
  audit.Record("run", run.Origin().user, run.Origin().address, details);
}

std::string TooLarge() {
  return TrFormat("the form is larger than {} MiB, the most this server accepts",
                  WebServer::kMaxBodyBytes / (1024 * 1024));
}

}  // namespace

class WebServer::Routes {
 public:
  // Members are built in the order they are declared below, whatever the order of this list, so
  // each may use those declared before it. The admission callback reads pages_, which is built
  // later, so it must not be called before the constructor body runs.
  explicit Routes(WebServerSettings settings)
      : settings_(std::move(settings)),
        tls_(TlsOf(settings_)),
        locales_(settings_.locale),
        audit_(AuditOf(settings_)),
        signIn_(SignInOf(settings_)),
        admission_(
            AdmissionRules{settings_.token, settings_.token.empty() && IsLoopback(settings_.host),
                           tls_ != nullptr, signIn_.get()},
            [this](const std::string& path) { return Serves(path); }),
        companies_(settings_.database),
        runs_(settings_.database, settings_.maxRuns, settings_.jobs, settings_.keepRuns,
              settings_.keepRunsFor),
        form_(settings_, locales_, admission_, runs_, audit_.get(), companies_),
        run_(settings_, locales_, admission_, runs_, audit_.get(), form_),
        server_(settings_.connections, [this](const Request& request) {
          return std::make_unique<RequestLanguageScope>(locales_.Of(request));
        }) {
    if (tls_)
      server_.UseTls(tls_->Get());
    // The observer holds a bare pointer to the trail; audit_ is declared before runs_ and so is
    // destroyed after it.
    if (audit_)
      runs_.SetEndObserver(
          [audit = audit_.get()](const ReportRun& run) { RecordRun(*audit, run); });
    server_.set_payload_max_length(kMaxBodyBytes);
    server_.set_keep_alive_max_count(100);
    // Every answer, refusals included, gets these unless its handler set its own.
    server_.set_post_routing_handler([](const Request&, Response& response) {
      for (const auto& [name, value] : kProtectiveHeaders) {
        // View sets its own policy and X-Frame-Options, which this test leaves in place.
        if (!response.has_header(name))
          response.set_header(name, value);
      }
    });
    // Runs before any route is looked up; what Admit returns tells the library whether the request
    // is already answered.
    server_.set_pre_routing_handler([this](const Request& request, Response& response) {
      return admission_.Admit(request, response, Texts(request));
    });
    server_.set_error_handler([this](const Request& request, Response& response) {
      // The library calls this for error statuses, also after a route has refused; a body already
      // written by Refuse must stay.
      if (!response.body.empty())
        return;
      // Asked before the status is used, so a request that timed out is answered 408 whatever
      // status the library gave it.
      if (RequestTimedOut()) {
        Refuse(request, response, 408, TimedOut(), Texts(request));
        return;
      }
      const int status = response.status;
      Refuse(request, response, status,
             status == 404   ? std::string(Texts(request).notFound)
             : status == 413 ? TooLarge()
                             : StatusTitle(status),
             Texts(request));
    });
    server_.set_exception_handler(
        [this](const Request& request, Response& response, std::exception_ptr error) {
          // Stays the message when what was thrown is not a std::exception.
          std::string message = Tr("internal error");
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            message = e.what();
          } catch (...) {
          }
          Refuse(request, response, 500, message, Texts(request));
        });

    // The pages a GET is answered at; the access token's redirect goes only to one of them.
    Get("/", [this](const Request& q, Response& r) { form_.ShowForm(q, r); });
    // An id is 32 lowercase hex digits; other text matches no run route. RunOf reads it as group
    // 1.
    Get(R"(/runs/([0-9a-f]{32}))", [this](const Request& q, Response& r) { run_.ShowRun(q, r); });
    Get(R"(/runs/([0-9a-f]{32})/progress)",
        [this](const Request& q, Response& r) { run_.Progress(q, r); });
    Get(R"(/runs/([0-9a-f]{32})/report\.([a-z]+))",
        [this](const Request& q, Response& r) { run_.Report(q, r); });
    Get(R"(/runs/([0-9a-f]{32})/view\.html)",
        [this](const Request& q, Response& r) { run_.View(q, r); });
    Get("/static/nrw.css", [](const Request&, Response& response) {
      response.set_content(std::string(kWebStyleSheet), "text/css; charset=utf-8");
    });
    Get("/static/nrw.js", [](const Request&, Response& response) {
      response.set_content(std::string(kWebScript), "text/javascript; charset=utf-8");
    });
    for (const char* icon : {"/static/nrw.svg", "/favicon.ico"}) {
      Get(icon, [](const Request&, Response& response) {
        response.set_content(std::string(kWebIcon), "image/svg+xml");
      });
    }
    if (signIn_) {
      users_.emplace(locales_, admission_, *signIn_, audit_.get());
      Get("/signin", [this](const Request& q, Response& r) { users_->ShowSignIn(q, r); });
      Get("/audit", [this](const Request& q, Response& r) { users_->ShowAudit(q, r); });
      Post("/signin",
           [this](const Request& q, std::string_view b, Response& r) { users_->SignIn(q, b, r); });
      Post("/signout",
           [this](const Request& q, std::string_view b, Response& r) { users_->SignOut(q, b, r); });
    }

    Post("/check",
         [this](const Request& q, std::string_view b, Response& r) { form_.Check(q, b, r); });
    Post("/run", [this](const Request& q, std::string_view b, Response& r) { form_.Run(q, b, r); });
    Post("/presets",
         [this](const Request& q, std::string_view b, Response& r) { form_.SavePreset(q, b, r); });
    Post(R"(/runs/([0-9a-f]{32})/cancel)",
         [this](const Request& q, std::string_view b, Response& r) { run_.Cancel(q, b, r); });
  }

  int Bind() {
    if (settings_.port == 0) {
      // A negative result is a failure; otherwise it is the port the system chose.
      const int port = server_.BindToAnyPort(settings_.host);
      if (port < 0)
        throw Exception(TrFormat("cannot listen on {}", settings_.host));
      return port;
    }
    if (!server_.Bind(settings_.host, settings_.port))
      throw Exception(TrFormat("cannot listen on {}:{}", settings_.host, settings_.port));
    return settings_.port;
  }
  // Needs a successful Bind first.
  bool Listen() { return server_.listen_after_bind(); }
  void Stop() { server_.Stop(); }
  const std::string& OutputFolder() const { return runs_.OutputFolder(); }

 private:
  using GetRoute = std::function<void(const Request&, Response&)>;
  using PostRoute = std::function<void(const Request&, std::string_view body, Response&)>;

  const WebTexts& Texts(const Request& request) const { return *locales_.Of(request).texts; }

  // Rounded up, so a limit of 1500 ms is told as 2 s and one below a second is not told as 0.
  std::string TimedOut() const {
    return TrFormat("the request took longer than {} s to arrive",
                    std::chrono::ceil<std::chrono::seconds>(settings_.connections.request).count());
  }

  // Tells whether a GET route matches the whole path: a path such as /check, registered by Post
  // alone, does not count. pages_ is filled in the constructor and only read afterwards, so
  // requests on several threads need no lock.
  bool Serves(const std::string& path) const {
    for (const std::regex& page : pages_) {
      if (std::regex_match(path, page))
        return true;
    }
    return false;
  }

  // A page, whose refusals become its response.
  void Get(const char* pattern, GetRoute route) {
    pages_.emplace_back(pattern);
    server_.Get(pattern,
                [this, route = std::move(route)](const Request& request, Response& response) {
                  // Other exceptions pass through to the exception handler and end as a 500.
                  try {
                    route(request, response);
                  } catch (const HttpRefusal& refusal) {
                    Refuse(request, response, refusal.Status(), refusal.Message(), Texts(request));
                  }
                });
  }

  // The same for a POST, whose body is read here: the library's own reading refuses forms
  // of more than 8 KiB.
  void Post(const char* pattern, PostRoute route) {
    server_.Post(pattern,
                 [this, route = std::move(route)](const Request& request, Response& response,
                                                  const httplib::ContentReader& reader) {
                   std::string body;
                   // False stops the reading once the limit is passed: a body of exactly 1,048,576
                   // bytes is accepted, one byte more ends it.
                   const bool read = reader([&body](const char* data, size_t length) {
                     body.append(data, length);
                     return body.size() <= kMaxBodyBytes;
                   });
                   try {
                     // The causes are tested from the most specific down: a timeout, then the
                     // size, which the library may have refused itself with 413 before enough
                     // bytes were counted here, then anything else as malformed. The route never
                     // gets a partial body.
                     if (!read && RequestTimedOut())
                       throw HttpRefusal(408, TimedOut());
                     if (!read && (body.size() > kMaxBodyBytes || response.status == 413))
                       throw HttpRefusal(413, TooLarge());
                     if (!read)
                       throw HttpRefusal(400, Tr("the form data is malformed"));
                     route(request, body, response);
                   } catch (const HttpRefusal& refusal) {
                     Refuse(request, response, refusal.Status(), refusal.Message(), Texts(request));
                   }
                 });
  }

  // Declared first: run_ keeps a reference to it and reads the report's name from it for each
  // download.
  const WebServerSettings settings_;
  const std::unique_ptr<TlsContext> tls_;  // outlives the connections
  const WebLocales locales_;
  const std::unique_ptr<AuditTrail> audit_;  // outlives the runs, which write to it
  const std::unique_ptr<WebSignIn> signIn_;
  const WebAdmission admission_;
  CompanyNames companies_;
  ReportRuns runs_;
  const WebFormRoutes form_;
  const WebRunRoutes run_;
  std::optional<WebUserRoutes> users_;
  std::vector<std::regex> pages_;
  // Declared last and so destroyed first: its handlers use the members above.
  BoundedHttpServer server_;
};

WebServer::WebServer(WebServerSettings settings)
    : routes_(std::make_unique<Routes>(std::move(settings))) {}

// Defined here because destroying the unique_ptr needs the complete Routes, which the header
// merely declares.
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

const std::string& WebServer::OutputFolder() const {
  return routes_->OutputFolder();
}

}  // namespace nrw::app
