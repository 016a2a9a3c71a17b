// The access token, the loopback rule, sessions and the CSRF check.
#include "app/WebAdmission.h"

#include "app/ReportRuns.h"  // RandomHex
#include "app/WebRefusal.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

constexpr const char* kCsrfCookie = "nrw_csrf";
constexpr const char* kTokenCookie = "nrw_token";
constexpr size_t kMaxFormFields = 256;

// The name in a Host header, without its port: "127.0.0.1", "::1".
std::string HostName(const std::string& header) {
  if (!header.empty() && header.front() == '[') {
    const size_t close = header.find(']');
    return close == std::string::npos ? header : header.substr(1, close - 1);
  }
  return header.substr(0, header.find(':'));
}

// What anyone may fetch before signing in: the sign-in page and what every page loads.
bool OpenBeforeSignIn(const std::string& path) {
  // Exempt from sign-in alone: Admit applies the host and token rules to these paths first. The
  // closing slash keeps "/staticfiles" out.
  return path == "/signin" || path == "/favicon.ico" || path.rfind("/static/", 0) == 0;
}

}  // namespace

WebAdmission::WebAdmission(AdmissionRules rules, std::function<bool(const std::string&)> serves)
    : rules_(std::move(rules)), serves_(std::move(serves)) {}

// No lifetime is given, so the browser drops the cookie when its session ends. Scripts cannot read
// it, and requests started by other sites do not carry it.
std::string WebAdmission::Cookie(const std::string& name, const std::string& value) const {
  return name + "=" + value + "; Path=/; HttpOnly; SameSite=Strict" +
         (rules_.secureCookies ? "; Secure" : "");
}

// The rules run in the order host, token, session, and the first that fails writes the response.
// Unhandled lets the request go on to its route.
httplib::Server::HandlerResponse WebAdmission::Admit(const httplib::Request& request,
                                                     httplib::Response& response,
                                                     const WebTexts& texts) const {
  using Result = httplib::Server::HandlerResponse;
  if (rules_.checkHost && request.has_header("Host") &&
      !IsLoopback(HostName(request.get_header_value("Host")))) {
    Refuse(request, response, 403,
           Tr("this server answers only to its loopback address (127.0.0.1, localhost or ::1)"),
           texts);
    return Result::Handled;
  }
  if (!rules_.token.empty()) {
    std::string offered = CookieValue(request.get_header_value("Cookie"), kTokenCookie);
    const std::string authorization = request.get_header_value("Authorization");
    // A Bearer header takes precedence over the cookie, so a wrong one is refused even beside a
    // good cookie. "Bearer " is 7 characters long.
    if (authorization.rfind("Bearer ", 0) == 0)
      offered = authorization.substr(7);
    if (!SameSecret(offered, rules_.token)) {
      // Reached when neither cookie nor header fits. The redirect leaves out the query, so the
      // token does not stay in the address bar, and the browser's next request passes by its
      // cookie.
      if (request.method == "GET" && request.has_param("token") &&
          SameSecret(request.get_param_value("token"), rules_.token)) {
        response.set_header("Set-Cookie", Cookie(kTokenCookie, rules_.token));
        // Only a page of this server: any other path ("//host", "/\host") could leave it.
        response.set_redirect(serves_(request.path) ? request.path : "/", 303);
        return Result::Handled;
      }
      Refuse(request, response, 401,
             Tr("this server needs its access token: open the address nrw printed at start, "
                "ending in ?token=..."),
             texts);
      return Result::Handled;
    }
  }
  if (rules_.signIn == nullptr || OpenBeforeSignIn(request.path) || rules_.signIn->Current(request))
    return Result::Unhandled;
  // A script that asks for JSON needs the 401 itself; a redirect would hand it the sign-in page
  // instead.
  const bool page = request.method == "GET" && request.get_header_value("Accept").find(
                                                   "application/json") == std::string::npos;
  if (page) {
    response.set_redirect("/signin", 303);
    return Result::Handled;
  }
  Refuse(request, response, 401,
         Tr("you are not signed in, or your session has ended: sign in again"), texts);
  return Result::Handled;
}

std::optional<SignedInUser> WebAdmission::User(const httplib::Request& request) const {
  if (rules_.signIn == nullptr)
    return std::nullopt;
  return rules_.signIn->Current(request);
}

// Must build the same text as CsrfField, or no form would match. The prefixes keep a cookie value
// from standing in for a session id. Signing in changes the binding, so a form opened before it is
// refused afterwards.
std::string WebAdmission::Binding(const httplib::Request& request) const {
  if (const std::optional<SignedInUser> user = User(request))
    return "session:" + user->sessionId;
  const std::string cookie = CookieValue(request.get_header_value("Cookie"), kCsrfCookie);
  return cookie.empty() ? std::string() : "browser:" + cookie;
}

std::string WebAdmission::CsrfField(const httplib::Request& request,
                                    httplib::Response& response) const {
  if (const std::optional<SignedInUser> user = User(request))
    return csrf_.For("session:" + user->sessionId);
  std::string cookie = CookieValue(request.get_header_value("Cookie"), kCsrfCookie);
  // Covers a missing cookie too, which reads as empty. A cookie of the right length is kept, so
  // forms already open in other tabs stay valid.
  if (cookie.size() != 32) {
    cookie = RandomHex();
    response.set_header("Set-Cookie", Cookie(kCsrfCookie, cookie));
  }
  // Uses the new value when one was just set, since that is what the browser sends back with the
  // form.
  return csrf_.For("browser:" + cookie);
}

FormFields WebAdmission::PostedFields(const httplib::Request& request,
                                      std::string_view body) const {
  const std::string type = request.get_header_value("Content-Type");
  // Compares the beginning only, so a type followed by "; charset=UTF-8" passes.
  if (type.rfind("application/x-www-form-urlencoded", 0) != 0)
    throw HttpRefusal(415, Tr("the request must be a form (application/x-www-form-urlencoded)"));
  std::optional<FormFields> fields = ParseFormBody(body, kMaxFormFields);
  if (!fields)
    throw HttpRefusal(400, Tr("the form data is malformed"));
  // Stays empty when the form has no such field; if it is repeated, the last one counts.
  std::string sent;
  for (const auto& [name, value] : *fields) {
    if (name == "_csrf")
      sent = value;
  }
  if (!csrf_.Matches(Binding(request), sent))
    throw HttpRefusal(403, Tr("the form's security token is missing or does not match; reload "
                              "the form and send it again"));
  return *std::move(fields);
}

}  // namespace nrw::app
