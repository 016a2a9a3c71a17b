// The routes of sign-in to `nrw serve --users`: the sign-in page and its form, sign-out, and
// the audit trail's last entries for an administrador. Each sign-in, failed sign-in and
// sign-out is recorded in the audit trail.
#pragma once

#include <httplib.h>

#include <string_view>

#include "app/AuditTrail.h"
#include "app/WebAdmission.h"
#include "app/WebLocales.h"
#include "app/WebSignIn.h"

namespace nrw::app {

class WebUserRoutes {
 public:
  WebUserRoutes(const WebLocales& locales, const WebAdmission& admission, WebSignIn& signIn,
                AuditTrail* audit);

  void ShowSignIn(const httplib::Request& request, httplib::Response& response) const;
  void SignIn(const httplib::Request& request, std::string_view body,
              httplib::Response& response) const;
  void SignOut(const httplib::Request& request, std::string_view body,
               httplib::Response& response) const;
  void ShowAudit(const httplib::Request& request, httplib::Response& response) const;

 private:
  void SendSignIn(const httplib::Request& request, httplib::Response& response, int status,
                  const std::string& name, const std::string& notice) const;

  const WebLocales& locales_;
  const WebAdmission& admission_;
  WebSignIn& signIn_;
  AuditTrail* const audit_;
};

}  // namespace nrw::app
