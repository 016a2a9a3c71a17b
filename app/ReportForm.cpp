// Preparing a report for a run or for showing its form.
#include "app/ReportForm.h"

#include "app/Locations.h"
#include "app/ParameterEntry.h"
#include "app/UsageError.h"
#include "nrw/BaseDll.h"
#include "nrw/ReportDefinition.h"

namespace nrw::app {

LocaleSettings ResolveLocale(const std::string& tag) {
  try {
    return LocaleSettings::FromTag(tag);
  } catch (const Exception& error) {
    throw UsageError("--locale: " + error.Message());
  }
}

TDateTime ResolveToday(const std::string& isoDate) {
  if (isoDate.empty())
    return Today();
  TDateTime value = 0;
  if (!TryParseIsoDate(isoDate, value))
    throw UsageError("--today: '" + isoDate + "' is not a date YYYY-MM-DD");
  return value;
}

PreparedReport PrepareReport(const FormOptions& options) {
  const LocaleSettings locale = ResolveLocale(options.locale);
  const TDateTime today = ResolveToday(options.today);
  std::vector<ParameterAssignment> assignments;
  for (const std::string& text : options.parameters)
    assignments.push_back(ParseAssignment(text));
  SetCurrentLocale(locale);

  PreparedReport prepared;
  prepared.plugin = std::make_unique<PluginLibrary>(FindPlugin(options.report));
  const TnrwBaseDllClass& reportClass = prepared.plugin->ReportClass();
  prepared.report = std::make_unique<TnrwReport>(
      ReportDefinition::Load(FindReportDefinition(options.report), today));
  TnrwReport& report = *prepared.report;
  report.SetWebOrHttp(options.webOrHttp);

  TnpqPowerParam& params = report.GetParams();
  FillDefaults(params, locale);
  params.BuildForm();

  // The form's own report object lives only while the form is filled; the run makes its
  // own through Imprimir.
  const std::unique_ptr<TnrwBaseDll> form = reportClass.create(report);
  form->DepoisConfigurar(&params.Form());
  for (const ParameterAssignment& assignment : assignments)
    TypeIntoEditor(*form, params, assignment, locale);
  LeaveEveryItem(*form, params);
  return prepared;
}

}  // namespace nrw::app
