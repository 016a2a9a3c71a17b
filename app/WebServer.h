// The HTTP server of `nrw serve`: its routes, and the rules every request passes: the access
// token (when one is set), the form's CSRF token on every POST, bounded bodies, and headers
// that keep pages from loading anything but the server's own files or being cached.
//
//   GET  /                      the report's form (?preset=NAME: with a preset's values)
//   POST /check                 the check run when the focus leaves _item, as JSON
//   POST /run                   every check in form order, then a run (303 to its page)
//   POST /presets               saves the form under _preset
//   GET  /runs/ID               a run's progress, then its report
//   GET  /runs/ID/progress      the same as JSON
//   POST /runs/ID/cancel        stops the run
//   GET  /runs/ID/report.EXT    the report as a file (txt, jsonl)
//   GET  /static/nrw.css|.js    the pages' style sheet and script
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace nrw::app {

struct WebServerSettings {
  std::string database;  // SQLite file, checked by the caller
  std::string report = "kvrIndicadores";
  std::string host = "127.0.0.1";
  int port = 8080;    // 0: any free port
  std::string token;  // required of every request when not empty
  size_t maxRuns = 4;
  int jobs = 1;        // read connections of each run
  std::string locale;  // fixed locale tag; empty: from each request's Accept-Language
  std::string today;   // YYYY-MM-DD for the date defaults; empty: the clock's date
  std::string presetFolder;
};

class WebServer {
 public:
  static constexpr size_t kMaxBodyBytes = 64 * 1024;
  static constexpr size_t kMaxFormFields = 256;

  explicit WebServer(WebServerSettings settings);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds the address; returns the port (the one chosen when port is 0). Raises Exception
  // when the address cannot be bound.
  int Bind();
  // Serves until Stop; returns false when the server failed.
  bool Listen();
  void Stop();

 private:
  class Routes;
  std::unique_ptr<Routes> routes_;
};

// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopback(const std::string& host);

}  // namespace nrw::app
