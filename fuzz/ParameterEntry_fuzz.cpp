// Parameter entry as `nrw run -p` does it, on the kvrIndicadores form: each input line is
// one NAME=VALUE typed into the form, then the focus leaves every item. Whatever is typed,
// the outcome is a filled form or a UsageError (status 2); any other error would end nrw
// with status 1 for a bad parameter.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "app/Locations.h"
#include "app/ParameterEntry.h"
#include "app/PluginLoader.h"
#include "app/UsageError.h"
#include "nrw/BaseDll.h"
#include "nrw/DateTime.h"
#include "nrw/Locale.h"
#include "nrw/Report.h"
#include "nrw/ReportDefinition.h"

using namespace nrw;
using namespace nrw::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PluginLibrary plugin(FindPlugin("kvrIndicadores"));
  static const ReportDefinition definition =
      ReportDefinition::Load(FindReportDefinition("kvrIndicadores"), EncodeDate(2026, 1, 15));
  static const LocaleSettings locale = LocaleSettings::FromTag("pt-BR");

  TnrwReport report{ReportDefinition(definition)};
  TnpqPowerParam& params = report.GetParams();
  FillDefaults(params, locale);
  params.BuildForm();
  const std::unique_ptr<TnrwBaseDll> form = plugin.ReportClass().create(report);
  form->DepoisConfigurar(&params.Form());

  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  try {
    for (std::string line; std::getline(lines, line);)
      TypeIntoEditor(*form, params, ParseAssignment(line), locale);
    LeaveEveryItem(*form, params);
  } catch (const UsageError&) {
  } catch (const std::exception& error) {
    FUZZ_CHECK(false, std::string("not a usage error: ") + error.what());
  }
  return 0;
}
