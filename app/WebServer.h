// The HTTP server of `nrw serve`: its routes, and the rules every request passes: bounded
// connections (WebConnections.h), optionally over TLS, the access token when one is set, a
// session when sign-in is on, and the CSRF token on every POST (WebAdmission.h), bounded
// bodies, and headers that keep pages from loading anything but the server's own files or
// being cached. Every request is answered in its locale and language (WebLocales.h). With
// sign-in, a user's runs are only their session's, their company filter never passes their
// companies, and what they do is written to the audit trail.
//
//   GET  /                      the report's form (?preset=NAME: with a preset's values;
//                               ?run=ID: with the entries of a run)
//   POST /check                 the check run when the focus leaves _item, as JSON
//   POST /run                   every check in form order, then a run (303 to its page)
//   POST /presets               saves the form under _preset
//   GET  /runs/ID               a run's progress, then its report
//   GET  /runs/ID/progress      the same as JSON
//   POST /runs/ID/cancel        stops the run
//   GET  /runs/ID/report.EXT    the report as a file (RunOutputs.h names the kinds)
//   GET  /runs/ID/view.html     the report as HTML, for the frame of the run's page
//   GET  /signin, POST /signin  sign-in (with --users), POST /signout
//   GET  /audit                 the audit trail's last entries, for an administrador
//   GET  /static/nrw.css|.js|.svg  the pages' style sheet, script and icon (also /favicon.ico)
#pragma once

#include <chrono>
#include <cstddef>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "app/ConnectionLimits.h"

namespace nrw::app {

struct WebServerSettings {
  std::string database;  // SQLite file, checked by the caller
  std::string report = "kvrIndicadores";
  std::string host = "127.0.0.1";
  int port = 8080;    // 0: any free port
  std::string token;  // required of every request when not empty
  size_t maxRuns = 4;
  int jobs = 1;          // read connections of each run
  size_t keepRuns = 20;  // finished runs kept, the oldest dropped first
  std::chrono::seconds keepRunsFor = std::chrono::hours(1);
  std::string locale;  // fixed locale tag; empty: from each request's Accept-Language
  std::string today;   // YYYY-MM-DD for the date defaults; empty: the clock's date
  std::string presetFolder;
  ConnectionLimits connections;
  // Sign-in: the users file (empty: none), the audit file (empty: beside the users file) and
  // how long an unused session lives.
  std::string usersFile;
  std::string auditFile;
  std::chrono::seconds sessionIdle = std::chrono::minutes(30);
  // HTTPS: the certificate chain and its key (PEM); both empty: HTTP.
  std::string tlsCertificate;
  std::string tlsKey;
  std::ostream* warnings = &std::cerr;  // a users file that turned bad, an audit line lost
};

class WebServer {
 public:
  // The most a form's body may hold: filters of tens of thousands of codes.
  static constexpr size_t kMaxBodyBytes = 1024 * 1024;

  // Raises UsageError for a users file, audit file or TLS file that cannot be used.
  explicit WebServer(WebServerSettings settings);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds the address; returns the port (the one chosen when port is 0). Raises Exception
  // when the address cannot be bound.
  int Bind();
  // Serves until Stop; returns false when the server failed.
  bool Listen();
  // Stops serving; callable from any thread.
  void Stop();
  // The private folder of the runs' files (removed when the server ends).
  const std::string& OutputFolder() const;

 private:
  class Routes;
  std::unique_ptr<Routes> routes_;
};

}  // namespace nrw::app
