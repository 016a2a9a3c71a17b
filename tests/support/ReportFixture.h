// Host reports for tests: built from the bundled report definition (plugins/kvrIndicadores/), with
// "today" fixed so the date defaults do not depend on the day the tests run.
#pragma once

#include <memory>

#include "nrw/DateTime.h"
#include "nrw/Report.h"
#include "nrw/ReportDefinition.h"

namespace nrwtest {

// The day the fixtures take as today: 2026-01-15.
nrw::TDateTime FixtureToday();

// plugins/kvrIndicadores/kvrIndicadores.json, loaded with FixtureToday().
nrw::ReportDefinition BundledDefinition();

// A host report from the bundled definition; its parameter items hold their defaults.
std::unique_ptr<nrw::TnrwReport> MakeReport();

}  // namespace nrwtest
