// Starting the web server from the command line.
#include "app/ServeCommand.h"

#include <charconv>

#include "app/Locations.h"
#include "app/Presets.h"
#include "app/ReportForm.h"
#include "app/ReportRuns.h"
#include "app/RunDatabase.h"
#include "app/UsageError.h"
#include "app/WebServer.h"
#include "nrw/DisplayText.h"
#include "nrw/Messages.h"

namespace nrw::app {

void ParseListenAddress(const std::string& text, std::string& host, int& port) {
  const size_t colon = text.rfind(':');
  const auto invalid = [&] {
    return UsageError(
        TrFormat("--listen: '{}' is not HOST:PORT (127.0.0.1:8080, [::1]:8080)", ShownValue(text)));
  };
  if (colon == std::string::npos || colon == 0)
    throw invalid();
  host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.back() != ']' || host.size() < 3)
      throw invalid();
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    throw invalid();
  }
  const std::string digits = text.substr(colon + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 0 ||
      port > 65535)
    throw invalid();
}

void Serve(const ServeOptions& options, std::ostream& out) {
  CheckDatabase(options.database);
  CheckReportName(options.report);
  FindPlugin(options.report);
  FindReportDefinition(options.report);
  if (!options.locale.empty())
    ResolveLocale(options.locale);
  ResolveToday(options.today);
  if (options.maxRuns < 1)
    throw UsageError(Tr("--max-runs: at least 1"));
  if (options.jobs < 1)
    throw UsageError(Tr("--jobs: at least 1"));

  WebServerSettings settings;
  ParseListenAddress(options.listen, settings.host, settings.port);
  settings.database = options.database;
  settings.report = options.report;
  settings.token = options.token;
  settings.maxRuns = options.maxRuns;
  settings.jobs = options.jobs;
  settings.locale = options.locale;
  settings.today = options.today;
  settings.presetFolder = PresetStore::FromEnvironment().Folder();
  if (!settings.token.empty() && settings.token.size() < 16)
    throw UsageError(Tr("--token: at least 16 characters"));
  const bool generated = settings.token.empty() && !IsLoopback(settings.host);
  if (generated)
    settings.token = RandomHex();

  WebServer server(settings);
  const int port = server.Bind();
  const std::string host =
      settings.host.find(':') != std::string::npos ? "[" + settings.host + "]" : settings.host;
  out << "nrw: serving " << options.report << " on http://" << host << ":" << port << "/";
  if (!settings.token.empty())
    out << "?token=" << (generated ? settings.token : "<your --token>");
  out << '\n' << std::flush;  // the address shows before the server blocks in Listen
  if (!server.Listen())
    throw Exception(Tr("the server stopped on an error"));
}

}  // namespace nrw::app
