// Which requests `nrw serve` answers, before any route sees them:
// - without an access token, only requests that name the server by a loopback address, so a
//   page elsewhere whose name is made to point at 127.0.0.1 gets nothing;
// - with one, only requests that carry it (Authorization: Bearer, or the cookie that
//   ?token= sets once, sending the browser on to the same page without it when the server
//   serves that page, else to the form);
// - every POST must be a form whose CSRF token matches the browser's CSRF cookie.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <string_view>

#include "app/CsrfTokens.h"
#include "app/WebRequest.h"
#include "app/WebTexts.h"

namespace nrw::app {

class WebAdmission {
 public:
  // `token`: empty for a loopback server. `serves`: true for a path a GET is answered at.
  WebAdmission(std::string token, std::function<bool(const std::string& path)> serves);

  // The rule for every request, before routing: Handled when it was refused or redirected.
  httplib::Server::HandlerResponse Admit(const httplib::Request& request,
                                         httplib::Response& response, const WebTexts& texts) const;

  // The token for the forms of the page being answered; the first time the browser's CSRF
  // cookie is set on `response` too.
  std::string CsrfField(const httplib::Request& request, httplib::Response& response) const;

  // A POST's fields once its form type and CSRF token are checked; raises HttpRefusal.
  FormFields PostedFields(const httplib::Request& request, std::string_view body) const;

 private:
  const std::string token_;
  const std::function<bool(const std::string&)> serves_;
  const CsrfTokens csrf_;
};

}  // namespace nrw::app
