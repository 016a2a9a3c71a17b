// The routes of `nrw serve`'s runs: a run's page (its progress, then its report in a frame
// with the downloads; for a run that refused an item, the form with the refusal), its
// progress as JSON, cancelling it, and its report as a file, streamed from the run's files:
// every download an attachment with its file name, the frame's HTML inline. With sign-in, a
// run is served only to the session that started it: to any other it does not exist.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/AuditTrail.h"
#include "app/ReportRuns.h"
#include "app/WebAdmission.h"
#include "app/WebFormRoutes.h"
#include "app/WebLocales.h"
#include "app/WebServer.h"

namespace nrw::app {

class WebRunRoutes {
 public:
  WebRunRoutes(const WebServerSettings& settings, const WebLocales& locales,
               const WebAdmission& admission, ReportRuns& runs, AuditTrail* audit,
               const WebFormRoutes& form);

  void ShowRun(const httplib::Request& request, httplib::Response& response) const;
  void Progress(const httplib::Request& request, httplib::Response& response) const;
  void Cancel(const httplib::Request& request, std::string_view body,
              httplib::Response& response) const;
  void Report(const httplib::Request& request, httplib::Response& response) const;
  void View(const httplib::Request& request, httplib::Response& response) const;

 private:
  std::shared_ptr<ReportRun> RunOf(const httplib::Request& request) const;
  void SendFile(std::shared_ptr<ReportRun> run, const ReportFormat& format,
                httplib::Response& response) const;

  const WebServerSettings& settings_;
  const WebLocales& locales_;
  const WebAdmission& admission_;
  ReportRuns& runs_;
  AuditTrail* const audit_;
  const WebFormRoutes& form_;
};

}  // namespace nrw::app
