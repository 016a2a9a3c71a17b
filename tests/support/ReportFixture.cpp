// Host reports for tests, built from the bundled definition as nrw builds them: every item
// holds its default, date defaults in the current locale's short date form.
#include "support/ReportFixture.h"

#include <stdexcept>

#include "nrw/Locale.h"

namespace nrwtest {

nrw::TDateTime FixtureToday() {
  return nrw::EncodeDate(2026, 1, 15);
}

nrw::ReportDefinition BundledDefinition() {
  return nrw::ReportDefinition::Load(NRW_SOURCE_DIR "/plugins/kvrIndicadores/kvrIndicadores.json",
                                     FixtureToday());
}

std::unique_ptr<nrw::TnrwReport> MakeReport() {
  auto report = std::make_unique<nrw::TnrwReport>(BundledDefinition());
  for (const auto& item : report->GetParams().Items()) {
    const nrw::ParamDef& definition = item->Definition();
    std::string value = definition.defaultValue;
    if (definition.editor == nrw::EditorKind::Date && !value.empty()) {
      nrw::TDateTime date = 0;
      if (!nrw::TryParseIso(value, date))
        throw std::logic_error("date default not in ISO form: " + value);
      value = nrw::DateToStr(date);
    }
    item->SetAsString(std::move(value));
  }
  return report;
}

}  // namespace nrwtest
