// Leaves of a demo contract, drawn year by year of the contract with the chances of a
// workforce of this size: short sick leaves often, long ones (paid by the social security
// after the fifteenth day) seldom, maternity for women and paternity for men of an age to
// have children, now and then an unpaid leave. Before a dismissal, a few contracts record
// the worked notice period as the informative situation of TipoSit '99'.
#include <algorithm>
#include <array>

#include "payroll/Catalogue.h"
#include "payroll/DemoTimeOff.h"
#include "payroll/Random.h"

namespace payroll {

namespace {

constexpr uint64_t kStreamLeaves = 4;
constexpr std::array<Quantile, 6> kSickLeaveDays = {
    {{0, 1}, {0.6, 5}, {0.85, 15}, {0.97, 120}, {0.995, 400}, {1, 700}}};
constexpr Day kOpenEnd = 1 << 30;

bool Free(const Employee& employee, Day start, Day end) {
  for (const HolidayReceipt& h : employee.holidays) {
    if (h.kind != receipt::kCancelado && start <= h.start + h.days - 1 && h.start <= end)
      return false;
  }
  for (const Leave& leave : employee.leaves) {
    if (start <= leave.end.value_or(kOpenEnd) && leave.start <= end)
      return false;
  }
  return true;
}

int Age(const Employee& employee, Day day) {
  return employee.birth ? YearsBetween(*employee.birth, day) : 40;
}

}  // namespace

void DrawLeaves(const DemoCompany& company, Employee& employee, const DemoSpan& span,
                uint64_t seed) {
  if (employee.role == Role::kPartner)
    return;
  Random random(seed, {kStreamLeaves, static_cast<uint64_t>(company.code),
                       static_cast<uint64_t>(employee.code)});
  const Day horizon = span.Horizon();
  const Day last = employee.LastDay(horizon);
  bool open = false;

  // Adds a leave of `days` days from `start` if the contract and the calendar allow it.
  auto add = [&](int situation, Day start, int days, bool endKnown) {
    const Day end = start + days - 1;
    if (open || start <= employee.admission || start > horizon)
      return;
    if (end >= employee.plannedEnd)
      return;
    if (!Free(employee, start, end))
      return;
    Leave leave{start, end, situation};
    if (end > horizon && !endKnown) {
      leave.end = std::nullopt;
      open = true;
    }
    employee.leaves.push_back(leave);
  };

  const bool female = employee.sex == sex::kFeminino;
  const bool male = employee.sex == sex::kMasculino;
  for (Day yearStart = employee.admission; yearStart <= last; yearStart = AddYears(yearStart, 1)) {
    const Day yearEnd = std::min(last, AddYears(yearStart, 1) - 1);
    auto dayInYear = [&]() { return static_cast<Day>(random.Between(yearStart, yearEnd)); };
    const int age = Age(employee, yearStart);
    if (random.Chance(0.16)) {
      const int days = static_cast<int>(random.FromQuantiles(kSickLeaveDays));
      add(situation::kDoenca, dayInYear(), days, days <= 15);
    }
    // The length is drawn before the start: one draw a statement, as the order of a call's
    // arguments is the compiler's.
    if (random.Chance(employee.Operational(company, yearStart) ? 0.025 : 0.005)) {
      const int days = static_cast<int>(random.Between(5, 180));
      add(situation::kAcidenteTrabalho, dayInYear(), days, false);
    }
    if (female && age >= 19 && age <= 42 && random.Chance(0.06))
      add(situation::kMaternidade, dayInYear(), company.profile.extendedMaternity ? 180 : 120,
          true);
    if (male && age >= 20 && age <= 48 && random.Chance(0.05))
      add(situation::kPaternidade, dayInYear(), company.profile.extendedMaternity ? 20 : 5, true);
    if (random.Chance(0.006)) {
      const int days = static_cast<int>(random.Between(15, 90));
      add(situation::kNaoRemunerada, dayInYear(), days, true);
    }
  }

  // The worked notice before a dismissal (also one planned just after the horizon).
  if (employee.contractType == contract::kIndeterminado &&
      employee.plannedEnd - employee.admission > 365 && random.Chance(0.12)) {
    const Day start = employee.plannedEnd - 29;
    if (start > employee.admission && start <= horizon &&
        Free(employee, start, employee.plannedEnd))
      employee.leaves.push_back({start, employee.plannedEnd, situation::kAvisoPrevio});
  }
  std::sort(employee.leaves.begin(), employee.leaves.end(),
            [](const Leave& a, const Leave& b) { return a.start < b.start; });
}

int UnpaidDays(const Employee& employee, Day from, Day to) {
  int unpaid = 0;
  for (const Leave& leave : employee.leaves) {
    Day unpaidFrom;
    switch (leave.situation) {
      case situation::kNaoRemunerada:
        unpaidFrom = leave.start;
        break;
      case situation::kDoenca:
      case situation::kAcidenteTrabalho:
        unpaidFrom = leave.start + 15;
        break;
      default:
        continue;
    }
    const Day a = std::max(from, unpaidFrom);
    const Day b = std::min(to, leave.end.value_or(kOpenEnd));
    if (a <= b)
      unpaid += b - a + 1;
  }
  return unpaid;
}

}  // namespace payroll
