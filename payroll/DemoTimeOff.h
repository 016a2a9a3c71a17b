// Time off of a demo contract: holiday receipts and leaves. Holidays are drawn first, then
// leaves in the days that holidays leave free, so that no two overlap.
#pragma once

#include <cstdint>

#include "payroll/DemoModel.h"

namespace payroll {

// One receipt per holiday taken (or two when split), for every acquisition year completed
// within the contract and the span; some of them collective, a few cancelled and
// reissued with a later start.
void DrawHolidays(const DemoCompany& company, Employee& employee, const DemoSpan& span,
                  uint64_t seed);

// Sick leaves, work accidents, maternity and paternity leaves, unpaid leaves and the
// informative notice-period situation. A leave that goes on past the horizon keeps its
// planned end when one is known (maternity, a medical certificate) and has none otherwise.
void DrawLeaves(const DemoCompany& company, Employee& employee, const DemoSpan& span,
                uint64_t seed);

// Days from `from` to `to` (inclusive) not paid by the employer: all days of unpaid
// leaves, and the days after the fifteenth of sick leaves and work accidents, which the
// social security pays.
int UnpaidDays(const Employee& employee, Day from, Day to);

}  // namespace payroll
