// The routes of the report's form in `nrw serve`: the form itself (with a preset's values
// when asked), the check run as an item is left, the run of a form that passes every check,
// and saving the form as a preset. Each request opens its own copy of the form; the request's
// locale is current on the thread while it is answered.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/Presets.h"
#include "app/ReportRuns.h"
#include "app/WebAdmission.h"
#include "app/WebForm.h"
#include "app/WebLocales.h"
#include "app/WebPages.h"
#include "app/WebServer.h"

namespace nrw::app {

class WebFormRoutes {
 public:
  WebFormRoutes(const WebServerSettings& settings, const WebLocales& locales,
                const WebAdmission& admission, ReportRuns& runs);

  void ShowForm(const httplib::Request& request, httplib::Response& response) const;
  void Check(const httplib::Request& request, std::string_view body,
             httplib::Response& response) const;
  void Run(const httplib::Request& request, std::string_view body,
           httplib::Response& response) const;
  void SavePreset(const httplib::Request& request, std::string_view body,
                  httplib::Response& response) const;

 private:
  std::unique_ptr<WebForm> OpenWebForm(const RequestLocale& locale) const;
  FormPage PageOf(WebForm& form, const RequestLocale& locale, const httplib::Request& request,
                  httplib::Response& response) const;

  const WebServerSettings& settings_;
  const WebLocales& locales_;
  const WebAdmission& admission_;
  const PresetStore presets_;
  ReportRuns& runs_;
};

}  // namespace nrw::app
