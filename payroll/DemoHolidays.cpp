// Holiday receipts of a demo contract. Each completed acquisition year (from the admission
// day, a year long) gives thirty days taken within the following year: at once, as twenty
// days with ten sold (abono pecuniário), or in two halves. In companies that grant them,
// operational staff take twenty of their days as collective holidays from 22 December.
// About one receipt in thirty is cancelled and reissued: the cancelled receipt stays, with
// TipoRecibo 3 and the start first planned.
#include <algorithm>

#include "payroll/Catalogue.h"
#include "payroll/DemoTimeOff.h"
#include "payroll/Random.h"

namespace payroll {

namespace {

constexpr uint64_t kStreamHolidays = 3;

Day NextMonday(Day day) {
  const int weekday = Weekday(day);
  return weekday >= 5 ? day + (7 - weekday) : day;
}

bool Overlaps(const Employee& employee, Day start, Day end) {
  for (const HolidayReceipt& h : employee.holidays) {
    if (h.kind != receipt::kCancelado && start <= h.start + h.days - 1 && h.start <= end)
      return true;
  }
  return false;
}

}  // namespace

void DrawHolidays(const DemoCompany& company, Employee& employee, const DemoSpan& span,
                  uint64_t seed) {
  if (employee.role == Role::kPartner || employee.role == Role::kIntern)
    return;
  Random random(seed, {kStreamHolidays, static_cast<uint64_t>(company.code),
                       static_cast<uint64_t>(employee.code)});
  const Day last = employee.LastDay(span.Horizon());
  const Day horizon = span.Horizon();

  auto add = [&](Day acquisitionStart, Day start, int days, int sold, int kind) {
    if (start > horizon || start + days - 1 >= employee.plannedEnd ||
        Overlaps(employee, start, start + days - 1))
      return;
    employee.holidays.push_back({acquisitionStart, start, days, sold, kind});
    if (kind != receipt::kColetivas && random.Chance(1.0 / 30)) {
      const Day planned = start - static_cast<Day>(random.Between(7, 40));
      if (planned > acquisitionStart)
        employee.holidays.push_back({acquisitionStart, planned, days, sold, receipt::kCancelado});
    }
  };

  for (int year = 1;; ++year) {
    const Day acquisitionStart = AddYears(employee.admission, year - 1);
    const Day acquisitionEnd = AddYears(employee.admission, year) - 1;
    if (acquisitionEnd >= last || acquisitionEnd >= horizon)
      break;
    const Day planned = NextMonday(acquisitionEnd + 1 + static_cast<Day>(random.Between(20, 330)));
    if (company.profile.collectiveHolidays && employee.Operational(company, planned) &&
        random.Chance(0.6)) {
      int seasonYear = YearOf(acquisitionEnd + 1);
      if (MakeDay(seasonYear, 12, 22) <= acquisitionEnd)
        ++seasonYear;
      add(acquisitionStart, MakeDay(seasonYear, 12, 22), 20, 0, receipt::kColetivas);
      add(acquisitionStart,
          NextMonday(MakeDay(seasonYear, 12, 22) + static_cast<Day>(random.Between(90, 200))), 10,
          0, receipt::kIndividuais);
      continue;
    }
    const double form = random.Real();
    if (form < 0.65) {
      add(acquisitionStart, planned, 30, 0, receipt::kIndividuais);
    } else if (form < 0.85) {
      add(acquisitionStart, planned, 20, 10, receipt::kIndividuais);
    } else {
      add(acquisitionStart, planned, 15, 0, receipt::kIndividuais);
      add(acquisitionStart, NextMonday(planned + static_cast<Day>(random.Between(60, 150))), 15, 0,
          receipt::kIndividuais);
    }
  }
  std::sort(employee.holidays.begin(), employee.holidays.end(),
            [](const HolidayReceipt& a, const HolidayReceipt& b) {
              return a.acquisitionStart != b.acquisitionStart
                         ? a.acquisitionStart < b.acquisitionStart
                         : a.start < b.start;
            });
}

}  // namespace payroll
