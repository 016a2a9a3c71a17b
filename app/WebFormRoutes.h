// The routes of the report's form in `nrw serve`: the form itself (with a preset's values, or
// a run's entries, when asked), the check run as an item is left, the run of a form that
// passes every check, and saving the form as a preset. Each request opens its own copy of the
// form; the request's locale is current on the thread while it is answered. A signed-in user
// limited to some companies is offered only those, and a run of theirs reports only those,
// whatever the request holds: the company filter asked is cut down to them, and one that
// holds none of them is refused next to its item. Their presets are their own.
#pragma once

#include <httplib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/AuditTrail.h"
#include "app/CompanyNames.h"
#include "app/Presets.h"
#include "app/ReportRuns.h"
#include "app/WebAdmission.h"
#include "app/WebForm.h"
#include "app/WebLocales.h"
#include "app/WebPages.h"
#include "app/WebServer.h"

namespace nrw::app {

// The item that filters the report's companies.
inline constexpr const char* kCompanyItem = "pCodigoEmpresa";

class WebFormRoutes {
 public:
  WebFormRoutes(const WebServerSettings& settings, const WebLocales& locales,
                const WebAdmission& admission, ReportRuns& runs, AuditTrail* audit,
                CompanyNames& companies);

  void ShowForm(const httplib::Request& request, httplib::Response& response) const;
  void Check(const httplib::Request& request, std::string_view body,
             httplib::Response& response) const;
  void Run(const httplib::Request& request, std::string_view body,
           httplib::Response& response) const;
  void SavePreset(const httplib::Request& request, std::string_view body,
                  httplib::Response& response) const;
  // The form of a run that refused one of its items: its entries, the refusal next to the
  // item, status 422.
  void ShowRefusedRun(const httplib::Request& request, httplib::Response& response,
                      const ReportRun& run) const;

 private:
  std::unique_ptr<WebForm> OpenWebForm(const RequestLocale& locale,
                                       const std::optional<SignedInUser>& user) const;
  FormPage PageOf(WebForm& form, const RequestLocale& locale, const httplib::Request& request,
                  httplib::Response& response, const std::optional<SignedInUser>& user) const;
  PresetStore PresetsOf(const std::optional<SignedInUser>& user) const;
  // The company filter of a run by `user` from what the form holds now; a refusal next to
  // the item when nothing of it is theirs (or it is no list of codes).
  std::optional<FieldMessage> LimitCompanies(WebForm& form, const std::optional<SignedInUser>& user,
                                             bool apply) const;

  const WebServerSettings& settings_;
  const WebLocales& locales_;
  const WebAdmission& admission_;
  ReportRuns& runs_;
  AuditTrail* const audit_;
  CompanyNames& companies_;
};

}  // namespace nrw::app
