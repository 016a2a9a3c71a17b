// The access token, the loopback rule and the CSRF check.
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

}  // namespace

WebAdmission::WebAdmission(std::string token, std::function<bool(const std::string&)> serves)
    : token_(std::move(token)), serves_(std::move(serves)) {}

httplib::Server::HandlerResponse WebAdmission::Admit(const httplib::Request& request,
                                                     httplib::Response& response,
                                                     const WebTexts& texts) const {
  using Result = httplib::Server::HandlerResponse;
  if (token_.empty()) {
    if (request.has_header("Host") && !IsLoopback(HostName(request.get_header_value("Host")))) {
      Refuse(request, response, 403,
             Tr("this server answers only to its loopback address (127.0.0.1, localhost or ::1)"),
             texts);
      return Result::Handled;
    }
    return Result::Unhandled;
  }
  std::string offered = CookieValue(request.get_header_value("Cookie"), kTokenCookie);
  const std::string authorization = request.get_header_value("Authorization");
  if (authorization.rfind("Bearer ", 0) == 0)
    offered = authorization.substr(7);
  if (SameSecret(offered, token_))
    return Result::Unhandled;
  if (request.method == "GET" && request.has_param("token") &&
      SameSecret(request.get_param_value("token"), token_)) {
    response.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token_ +
                                          "; Path=/; HttpOnly; SameSite=Strict");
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

std::string WebAdmission::CsrfField(const httplib::Request& request,
                                    httplib::Response& response) const {
  std::string cookie = CookieValue(request.get_header_value("Cookie"), kCsrfCookie);
  if (cookie.size() != 32) {
    cookie = RandomHex();
    response.set_header("Set-Cookie", std::string(kCsrfCookie) + "=" + cookie +
                                          "; Path=/; HttpOnly; SameSite=Strict");
  }
  return csrf_.For(cookie);
}

FormFields WebAdmission::PostedFields(const httplib::Request& request,
                                      std::string_view body) const {
  const std::string type = request.get_header_value("Content-Type");
  if (type.rfind("application/x-www-form-urlencoded", 0) != 0)
    throw HttpRefusal(415, Tr("the request must be a form (application/x-www-form-urlencoded)"));
  std::optional<FormFields> fields = ParseFormBody(body, kMaxFormFields);
  if (!fields)
    throw HttpRefusal(400, Tr("the form data is malformed"));
  std::string sent;
  for (const auto& [name, value] : *fields) {
    if (name == "_csrf")
      sent = value;
  }
  if (!csrf_.Matches(CookieValue(request.get_header_value("Cookie"), kCsrfCookie), sent))
    throw HttpRefusal(403, Tr("the form's security token is missing or does not match; reload "
                              "the form and send it again"));
  return *std::move(fields);
}

}  // namespace nrw::app
