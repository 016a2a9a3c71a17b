// The routes of `nrw serve`'s runs: a run's page (its progress, then its report in a frame
// with the downloads), its progress as JSON, cancelling it, and its report as a file, streamed
// from the run's files.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/ReportRuns.h"
#include "app/WebAdmission.h"
#include "app/WebLocales.h"
#include "app/WebServer.h"

namespace nrw::app {

class WebRunRoutes {
 public:
  WebRunRoutes(const WebServerSettings& settings, const WebLocales& locales,
               const WebAdmission& admission, ReportRuns& runs);

  void ShowRun(const httplib::Request& request, httplib::Response& response) const;
  void Progress(const httplib::Request& request, httplib::Response& response) const;
  void Cancel(const httplib::Request& request, std::string_view body,
              httplib::Response& response) const;
  void Report(const httplib::Request& request, httplib::Response& response) const;

 private:
  std::shared_ptr<ReportRun> RunOf(const httplib::Request& request) const;

  const WebServerSettings& settings_;
  const WebLocales& locales_;
  const WebAdmission& admission_;
  ReportRuns& runs_;
};

}  // namespace nrw::app
