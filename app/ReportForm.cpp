// Preparing a report for a run or for showing its form.
#include "app/ReportForm.h"

#include "app/Locations.h"
#include "app/ParameterEntry.h"
#include "app/Presets.h"
#include "app/UsageError.h"
#include "nrw/BaseDll.h"
#include "nrw/DisplayText.h"
#include "nrw/Messages.h"
#include "nrw/ReportDefinition.h"

namespace nrw::app {
namespace {

// Turns the options of a run into a report whose form is filled and validated. PrepareReport
// settles locale, date and the list of values before OpenForm loads the plug-in, so mistakes in
// those show up first; the values are then typed in and every item is left. The plug-in, the
// report and the form object depend on one another, so they travel together and must end in a
// fixed order.
constexpr int kFirstTodayYear = 1901;
constexpr int kLastTodayYear = 9998;

}  // namespace

LocaleSettings ResolveLocale(const std::string& tag) {
  try {
    return LocaleSettings::FromTag(tag);
  } catch (const Exception& error) {
    // Raised again as a UsageError so that the message names the option at fault.
    throw UsageError("--locale: " + error.Message());
  }
}

TDateTime ResolveToday(const std::string& isoDate) {
  if (isoDate.empty())
    return Today();
  TDateTime value = 0;
  if (!TryParseIsoDate(isoDate, value))
    throw UsageError(TrFormat("--today: '{}' is not a date YYYY-MM-DD", ShownValue(isoDate)));
  // The date defaults reach a year before today; payroll dates begin with the calendar of
  // TDateTime's day 0 (1899-12-30).
  const int year = DecodeDateTime(value).year;
  if (year < kFirstTodayYear || year > kLastTodayYear)
    throw UsageError(TrFormat("--today: '{}' is out of range (years {} to {})", isoDate,
                              kFirstTodayYear, kLastTodayYear));
  return value;
}

OpenReportForm OpenForm(const std::string& name, TDateTime today, const LocaleSettings& locale,
                        bool webOrHttp) {
  OpenReportForm open;
  open.plugin = std::make_unique<PluginLibrary>(FindPlugin(name));
  const TnrwBaseDllClass& reportClass = open.plugin->ReportClass();
  open.report =
      std::make_unique<TnrwReport>(ReportDefinition::Load(FindReportDefinition(name), today));
  TnrwReport& report = *open.report;
  report.SetWebOrHttp(webOrHttp);

  TnpqPowerParam& params = report.GetParams();
  FillDefaults(params, locale);
  params.BuildForm();
  // The form object is created on the finished report, and the plug-in's layout step needs the
  // form that BuildForm has just made.
  open.form = reportClass.create(report);
  open.form->DepoisConfigurar(&params.Form());
  return open;
}

PreparedReport PrepareReport(const FormOptions& options) {
  const LocaleSettings locale = ResolveLocale(options.locale);
  const TDateTime today = ResolveToday(options.today);
  std::vector<ParameterAssignment> assignments;
  if (!options.preset.empty()) {
    const Preset preset = PresetStore::FromEnvironment().Load(options.preset);
    if (preset.report != options.report)
      throw UsageError(TrFormat("--preset {}: it is a preset of the report '{}', not of '{}'",
                                options.preset, preset.report, options.report));
    for (const auto& [name, value] : preset.parameters)
      assignments.push_back({name, value});
  }
  // Added after the preset's values, so with pQuebra=2 in the preset and -p pQuebra=3, the 3 is
  // typed last.
  for (const std::string& text : options.parameters)
    assignments.push_back(ParseAssignment(text));
  // OpenForm does not set the locale itself, so it has to be current before the plug-in's code
  // runs there.
  SetCurrentLocale(locale);

  // The form's own report object lives only while the form is filled; the run makes its
  // own through Imprimir.
  OpenReportForm open = OpenForm(options.report, today, locale, options.webOrHttp);
  TnpqPowerParam& params = open.report->GetParams();
  for (const ParameterAssignment& assignment : assignments)
    TypeIntoEditor(*open.form, params, assignment, locale);
  LeaveEveryItem(*open.form, params);
  // The form object must go while its report and module are still held here; the result has no
  // member to carry it.
  open.form.reset();
  return {std::move(open.plugin), std::move(open.report)};
}

}  // namespace nrw::app
