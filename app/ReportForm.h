// The steps `nrw run` and `nrw form` share: load the plug-in and its report definition,
// build the host report with the parameter form, let the plug-in lay the form out, type
// the -p values and leave every item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/PluginLoader.h"
#include "nrw/DateTime.h"
#include "nrw/Locale.h"
#include "nrw/Report.h"

namespace nrw::app {

struct FormOptions {
  std::string report = "kvrIndicadores";
  std::vector<std::string> parameters;  // NAME=VALUE
  std::string locale = "pt-BR";
  std::string today;  // YYYY-MM-DD; empty: the clock's date
  bool webOrHttp = false;
};

struct PreparedReport {
  std::unique_ptr<PluginLibrary> plugin;
  std::unique_ptr<TnrwReport> report;  // its form filled, laid out and validated
};

// Raise UsageError for an unknown locale tag or a malformed date.
LocaleSettings ResolveLocale(const std::string& tag);
TDateTime ResolveToday(const std::string& isoDate);

// Sets the process locale, then prepares the report. Bad names and values raise
// UsageError; a plug-in that cannot be loaded raises Exception.
PreparedReport PrepareReport(const FormOptions& options);

}  // namespace nrw::app
