// `nrw serve`: the report's form and its runs in a browser. The database is the server's
// setting. It listens on the loopback address unless told otherwise; elsewhere every
// request must carry an access token (given with --token, or made up and printed at start),
// or, with --users FILE, every person signs in. Sign-in on an address other than loopback
// needs TLS (--tls-cert, --tls-key), unless --allow-plain-http says a TLS proxy is in front.
#pragma once

#include <ostream>
#include <string>

#include "app/DefaultJobs.h"

namespace nrw::app {

struct ServeOptions {
  std::string database;
  std::string listen = "127.0.0.1:8080";  // HOST:PORT, [IPv6]:PORT; port 0: any free port
  std::string report = "kvrIndicadores";
  std::string token;
  size_t maxRuns = 4;
  size_t keepRuns = 20;      // finished runs kept (each for at most an hour)
  int jobs = DefaultJobs();  // read connections of each run
  std::string locale;        // empty: each browser's Accept-Language
  std::string today;
  std::string usersFile;
  std::string auditFile;  // empty: beside the users file
  std::string sessionIdle = "30min";
  std::string tlsCertificate;
  std::string tlsKey;
  bool allowPlainHttp = false;
};

// Splits HOST:PORT; raises UsageError when it is not one.
void ParseListenAddress(const std::string& text, std::string& host, int& port);

// Serves until SIGINT or SIGTERM, then cancels the runs, removes their files and raises
// EInterrupted. Prints the address to open (with the token when there is one) on `out` once
// it listens.
void Serve(const ServeOptions& options, std::ostream& out);

}  // namespace nrw::app
