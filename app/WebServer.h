// The HTTP server of `nrw serve`: its routes, and the rules every request passes: bounded
// connections (WebConnections.h), the access token when one is set and the CSRF token on
// every POST (WebAdmission.h), bounded bodies, and headers that keep pages from loading
// anything but the server's own files or being cached. Every request is answered in its
// locale and language (WebLocales.h).
//
//   GET  /                      the report's form (?preset=NAME: with a preset's values)
//   POST /check                 the check run when the focus leaves _item, as JSON
//   POST /run                   every check in form order, then a run (303 to its page)
//   POST /presets               saves the form under _preset
//   GET  /runs/ID               a run's progress, then its report
//   GET  /runs/ID/progress      the same as JSON
//   POST /runs/ID/cancel        stops the run
//   GET  /runs/ID/report.EXT    the report as a file (RunOutputs.h names the kinds)
//   GET  /static/nrw.css|.js    the pages' style sheet and script
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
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
};

class WebServer {
 public:
  // The most a form's body may hold: filters of tens of thousands of codes.
  static constexpr size_t kMaxBodyBytes = 1024 * 1024;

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
