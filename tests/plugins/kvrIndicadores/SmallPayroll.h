// A small payroll written row by row for the report-run tests: two companies, three
// establishments, four units, a handful of employees with admissions, dismissals, a
// transfer, partners, holidays, leaves and monthly calculations from 2024-11 to 2025-10.
#pragma once

#include "support/FixtureDatabase.h"

namespace nrwtest {

void WriteSmallPayroll(FixtureDatabase& database);

}  // namespace nrwtest
