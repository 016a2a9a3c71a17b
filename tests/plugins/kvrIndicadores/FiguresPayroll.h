// A payroll of a few contracts whose figures the tests work out by hand, for a run from
// December 2024 to March 2025 (calculations from November 2024). Company 1 has
// establishment 1 with units 01 and 02 and establishment 2 with unit 01; company 2 one
// establishment with unit 01. Among its contracts: a move between units and one between
// establishments in January, an admission on the first day of December, dismissals on the
// first day of January and on the last day of February, an intern, a partner, an
// apprentice who turns 18 in February, a contract without sex or birth date, a leave of
// every kind, holidays with INSS and IRRF withheld, 72,16 overtime hours, 117,65 absence
// hours and a contract whose first location row comes weeks after its admission. Company 1's
// minimum wage changes in January and is missing in February; company 2's differs from it.
#pragma once

#include "support/FixtureDatabase.h"

namespace nrwtest {

void WriteFiguresPayroll(FixtureDatabase& database);

}  // namespace nrwtest
