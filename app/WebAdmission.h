// Which requests `nrw serve` answers, before any route sees them:
// - on a loopback address without an access token, only requests that name the server by a
//   loopback address, so a page elsewhere whose name is made to point at 127.0.0.1 gets
//   nothing;
// - with a token, only requests that carry it (Authorization: Bearer, or the cookie that
//   ?token= sets once, sending the browser on to the same page without it when the server
//   serves that page, else to the form);
// - with sign-in (--users), only requests of a live session, but for the sign-in page and the
//   pages' own files: a page asked for without one sends the browser to the sign-in page, any
//   other request is refused;
// - every POST must be a form whose CSRF token matches what the browser holds: its session,
//   or before sign-in its CSRF cookie.
#pragma once

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/CsrfTokens.h"
#include "app/WebRequest.h"
#include "app/WebSignIn.h"
#include "app/WebTexts.h"

namespace nrw::app {

struct AdmissionRules {
  std::string token;       // required of every request when not empty
  bool checkHost = false;  // requests must name a loopback host
  bool secureCookies = false;
  WebSignIn* signIn = nullptr;  // sign-in required when set
};

class WebAdmission {
 public:
  // `serves`: true for a path a GET is answered at.
  WebAdmission(AdmissionRules rules, std::function<bool(const std::string& path)> serves);

  // The rule for every request, before routing: Handled when it was refused or redirected.
  httplib::Server::HandlerResponse Admit(const httplib::Request& request,
                                         httplib::Response& response, const WebTexts& texts) const;

  // The signed-in user of the request; nullopt without sign-in.
  std::optional<SignedInUser> User(const httplib::Request& request) const;

  // The token for the forms of the page being answered; the first time the browser's CSRF
  // cookie is set on `response` too.
  std::string CsrfField(const httplib::Request& request, httplib::Response& response) const;

  // A POST's fields once its form type and CSRF token are checked; raises HttpRefusal.
  FormFields PostedFields(const httplib::Request& request, std::string_view body) const;

 private:
  // What the request's form tokens are bound to: its session, else its CSRF cookie.
  std::string Binding(const httplib::Request& request) const;
  std::string Cookie(const std::string& name, const std::string& value) const;

  const AdmissionRules rules_;
  const std::function<bool(const std::string&)> serves_;
  const CsrfTokens csrf_;
};

}  // namespace nrw::app
