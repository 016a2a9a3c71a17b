// The steps `nrw run` and `nrw form` share: load the plug-in and its report definition,
// build the host report with the parameter form, let the plug-in lay the form out, type
// the -p values and leave every item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/PluginLoader.h"
#include "nrw/BaseDll.h"
#include "nrw/DateTime.h"
#include "nrw/Locale.h"
#include "nrw/Report.h"

namespace nrw::app {

struct FormOptions {
  std::string report = "kvrIndicadores";
  std::string preset;                   // a saved form whose values come before the -p ones
  std::vector<std::string> parameters;  // NAME=VALUE
  std::string locale = "pt-BR";
  std::string today;  // YYYY-MM-DD; empty: the clock's date
  bool webOrHttp = false;
};

struct PreparedReport {
  std::unique_ptr<PluginLibrary> plugin;
  std::unique_ptr<TnrwReport> report;  // its form filled, laid out and validated
};

// A report whose form is built, given its defaults and laid out by the plug-in, with the
// plug-in's report object that answers the form's events. Members end in reverse order:
// the form object before the report it is bound to, the module last.
struct OpenReportForm {
  std::unique_ptr<PluginLibrary> plugin;
  std::unique_ptr<TnrwReport> report;
  std::unique_ptr<TnrwBaseDll> form;
};

// Opens the form of report `name` with the defaults of `today`, dates written in `locale`.
// Leaves the process locale alone; the caller makes `locale` current on its thread.
OpenReportForm OpenForm(const std::string& name, TDateTime today, const LocaleSettings& locale,
                        bool webOrHttp);

// Raise UsageError for an unknown locale tag or a malformed date.
LocaleSettings ResolveLocale(const std::string& tag);
TDateTime ResolveToday(const std::string& isoDate);

// Sets the process locale, then prepares the report. Bad names and values raise
// UsageError; a plug-in that cannot be loaded raises Exception.
PreparedReport PrepareReport(const FormOptions& options);

}  // namespace nrw::app
