// Companies, establishments and organisational units of the demo payroll.
#pragma once

#include <cstdint>
#include <vector>

#include "payroll/DemoModel.h"

namespace payroll {

// `companies` companies sharing `employees` contracts (each gets at least one), with two to
// four establishments each (the first is the head office) and their units.
std::vector<DemoCompany> BuildCompanies(int companies, int employees, const DemoSpan& span,
                                        uint64_t seed);

}  // namespace payroll
