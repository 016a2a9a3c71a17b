// Draws one contract of the demo payroll. Admissions spread over the eight years before the
// first competence and the generated months, so the history holds employees who left before
// the period, stayed through it, came and went within it. Partners hold the lowest codes,
// joined when the company was founded and never leave. The contract's end comes from its
// kind: the end of an experience contract (45 or 90 days), of a fixed term, of an
// apprenticeship or internship, or a tenure drawn for the ordinary contract.
#include "payroll/DemoEmployees.h"

#include <algorithm>
#include <array>

#include "payroll/Catalogue.h"
#include "payroll/Random.h"

namespace payroll {

namespace {

// Keeps the draws of contracts apart from those of BuildCompanies, which uses stream 1 with the
// same seed.
constexpr uint64_t kStreamEmployee = 2;
constexpr int kYearsOfHistory = 6;

constexpr std::array<Quantile, 6> kTenureDays = {
    {{0, 60}, {0.2, 300}, {0.45, 1100}, {0.7, 2600}, {0.88, 4500}, {1, 9000}}};
constexpr std::array<Quantile, 7> kAgeAtAdmission = {
    {{0, 16}, {0.02, 18}, {0.3, 23}, {0.6, 30}, {0.85, 42}, {0.97, 55}, {1, 68}}};
// Salaries in minimum wages: operational staff, office staff, management.
constexpr std::array<Quantile, 6> kWageOperational = {
    {{0, 1.0}, {0.25, 1.0}, {0.5, 1.45}, {0.8, 2.2}, {0.96, 3.6}, {1, 6.0}}};
constexpr std::array<Quantile, 6> kWageOffice = {
    {{0, 1.0}, {0.15, 1.2}, {0.5, 2.3}, {0.8, 4.2}, {0.95, 8.0}, {1, 15.0}}};
constexpr std::array<Quantile, 4> kWageManagement = {
    {{0, 8.0}, {0.5, 12.0}, {0.9, 22.0}, {1, 30.0}}};
constexpr std::array<Quantile, 5> kTransferGapDays = {
    {{0, 90}, {0.3, 900}, {0.6, 2200}, {0.85, 4000}, {1, 7000}}};

// Without a recorded sex an even draw picks the list of first names. A 0 is a recorded value, so
// it makes no draw and takes the female list.
std::string PersonName(Random& random, std::optional<int> sex) {
  const bool male = sex ? *sex == sex::kMasculino : random.Chance(0.5);
  const auto firstNames = male ? MaleFirstNames() : FemaleFirstNames();
  const auto surnames = Surnames();
  auto pick = [&](std::span<const std::string_view> list) {
    return std::string(list[static_cast<size_t>(random.Between(0, list.size() - 1))]);
  };
  std::string name = pick(firstNames);
  if (random.Chance(0.35)) {
    const std::string middle = pick(firstNames);
    // A middle name equal to the first is dropped, but its draw has been made.
    if (middle != name)
      name += " " + middle;
  }
  name += " " + pick(surnames);
  if (random.Chance(0.08))
    name += " de";
  const std::string last = pick(surnames);
  name += " " + last;
  return name;
}

// Returns an index into establishment.units. Excluded units get weight 0 instead of being skipped,
// so that positions in `weights` match those in `units`. An `avoid` of -1 excludes none.
int PickUnit(Random& random, const DemoEstablishment& establishment, bool management, int avoid) {
  std::vector<double> weights;
  for (size_t u = 0; u < establishment.units.size(); ++u) {
    const DemoUnit& unit = establishment.units[u];
    // Managers are drawn evenly among the units whose classification has at most five characters;
    // the units' own weights do not count for them.
    const bool upper = unit.classification.size() <= 5;
    double w = unit.weight;
    if (management)
      w = upper ? 1.0 : 0.0;
    if (static_cast<int>(u) == avoid)
      w = 0;
    weights.push_back(w);
  }
  return random.Pick(weights);
}

int PickEstablishment(Random& random, const DemoCompany& company, int avoid) {
  std::vector<double> weights;
  for (size_t e = 0; e < company.establishments.size(); ++e)
    weights.push_back(static_cast<int>(e) == avoid ? 0.0 : company.establishments[e].weight);
  return random.Pick(weights);
}

Day BirthDate(Random& random, double ageAtAdmission, Day admission, Day horizon) {
  // The fraction is dropped and up to 364 days are taken off, which leaves the age at admission
  // unchanged: 30.7 with an admission on 2020-03-10 gives a birth from 1989-03-11 to 1990-03-10,
  // age 30.
  const int years = static_cast<int>(ageAtAdmission);
  Day birth = AddYears(admission, -years) - static_cast<Day>(random.Between(0, 364));
  const Day youngest = AddYears(admission, -16);  // at least 16 at the admission
  const Day oldest = AddYears(horizon, -75) + 1;  // at most 75 on the last day generated
  birth = std::min(birth, youngest);
  // This limit is applied last, so it prevails over `youngest`. With a horizon of 2025-12-31 it is
  // 1951-01-01.
  return std::max(birth, oldest);
}

// Appends the moves after the admission, in date order, which PlacementOn needs. The admission
// placement must already be there, and the dismissal must be set, since the moves stop before the
// contract's last day.
void DrawLocationHistory(Random& random, const DemoCompany& company, Employee& employee,
                         Day horizon) {
  // A working copy: each move changes it and appends it, so whatever a move leaves alone carries
  // over from the previous placement.
  Placement placement = employee.placements.front();
  Day day = employee.admission;
  const Day last = employee.LastDay(horizon);
  while (true) {
    day += static_cast<Day>(random.FromQuantiles(kTransferGapDays));
    if (day >= last)
      break;
    placement.date = day;
    if (company.establishments.size() > 1 && random.Chance(0.4)) {
      placement.kind = transfer::kEstabelecimento;
      // The establishment is drawn first because a unit index has meaning only within its own
      // establishment. For the same reason the unit draw below avoids nothing, while a move within
      // the establishment excludes the current unit.
      placement.establishment = PickEstablishment(random, company, placement.establishment);
      placement.unit =
          PickUnit(random, company.establishments[placement.establishment], employee.manager, -1);
    } else {
      placement.kind = transfer::kUnidade;
      placement.unit = PickUnit(random, company.establishments[placement.establishment],
                                employee.manager, placement.unit);
    }
    employee.placements.push_back(placement);
  }
}

}  // namespace

// Codes from 1 to this number are partners. They count among company.employees, so a company with
// one contract has a partner and no staff.
int PartnersOf(const DemoCompany& company) {
  return company.employees >= 10 ? 2 : 1;
}

// The last placement dated on or before `day`; a day before the admission gets the first one. With
// placements on days 100 and 400, day 399 gives the first and day 400 the second. The reference
// points into `placements` and does not survive an append.
const Placement& Employee::PlacementOn(Day day) const {
  const Placement* found = &placements.front();
  for (const Placement& placement : placements) {
    if (placement.date > day)
      break;
    found = &placement;
  }
  return *found;
}

// `company` must be the one the employee was made for, as the placement holds indexes into its
// establishments and units.
bool Employee::Operational(const DemoCompany& company, Day day) const {
  const Placement& placement = PlacementOn(day);
  return company.establishments[placement.establishment].units[placement.unit].operational;
}

// The generator is seeded from the company and contract codes, so a contract comes out the same
// whatever the order or thread that makes it. Adding, removing or reordering a draw changes the
// later values of the contract.
Employee MakeEmployee(const DemoCompany& company, int code, const DemoSpan& span, uint64_t seed) {
  Random random(
      seed, {kStreamEmployee, static_cast<uint64_t>(company.code), static_cast<uint64_t>(code)});
  const Day horizon = span.Horizon();
  Employee e{};
  e.code = code;

  if (code <= PartnersOf(company)) {
    e.role = Role::kPartner;
    e.contractType = contract::kSocio;
    // The factor puts the first partner on the founding day itself and the second up to 30 days
    // later.
    e.admission = company.founded + static_cast<Day>(random.Between(0, 30)) * (code - 1);
    // An end beyond the horizon keeps the dismissal below from being set.
    e.plannedEnd = horizon + 3650;
    e.sex = random.Chance(0.7) ? sex::kMasculino : sex::kFeminino;
    e.birth = BirthDate(random, 27 + random.Real() * 25, e.admission, horizon);
    e.wagePermille = static_cast<int>(5000 + random.Real() * 20000);
    e.placements.push_back({e.admission, transfer::kEstabelecimento, 0, 0});
  } else {
    const double kind = random.Real();
    e.role = kind < 0.03 ? Role::kApprentice : kind < 0.07 ? Role::kIntern : Role::kEmployee;
    const Day earliest = std::max(company.founded + 30, AddYears(span.Start(), -kYearsOfHistory));
    e.admission = static_cast<Day>(random.Between(earliest, horizon));

    // Drawn for every role, though apprentices and interns replace it; making it conditional would
    // shift all their later draws.
    double age = random.FromQuantiles(kAgeAtAdmission);
    int termDays;
    switch (e.role) {
      case Role::kApprentice:
        e.contractType = contract::kAprendiz;
        age = 16 + random.Real() * 5;
        termDays = static_cast<int>(random.Between(365, 720));
        break;
      case Role::kIntern:
        e.contractType = contract::kEstagio;
        age = 17 + random.Real() * 8;
        termDays = static_cast<int>(random.Between(180, 730));
        break;
      default: {
        const double outcome = random.Real();
        // Of the ordinary employees, 11% get an experience contract, the next 4% a fixed term and
        // the remaining 85% an open-ended one.
        if (outcome < 0.11) {
          e.contractType = contract::kExperiencia;
          termDays = random.Chance(0.4) ? 45 : 90;
        } else if (outcome < 0.15) {
          e.contractType = contract::kDeterminado;
          termDays = static_cast<int>(random.Between(180, 720));
        } else {
          e.contractType = contract::kIndeterminado;
          termDays = static_cast<int>(random.FromQuantiles(kTenureDays));
        }
      }
    }
    // The admission day counts as the first day of the term: 45 days from day 100 end on day 144.
    e.plannedEnd = e.admission + termDays - 1;
    e.birth = BirthDate(random, age, e.admission, horizon);

    // Placement first: the unit decides the kind of work.
    const bool management = e.role == Role::kEmployee && random.Chance(0.04);
    e.manager = management;
    const int establishment = PickEstablishment(random, company, -1);
    const int unit = PickUnit(random, company.establishments[establishment], management, -1);
    e.placements.push_back({e.admission, transfer::kEstabelecimento, establishment, unit});
    const bool operational = company.establishments[establishment].units[unit].operational;

    // One draw yields both forms of "not informed", about 0.5% each: NULL below 0.005 and 0 from
    // there to 0.01.
    const double sexDraw = random.Real();
    if (sexDraw < 0.005)
      e.sex = std::nullopt;
    else if (sexDraw < 0.01)
      e.sex = sex::kNaoInformado;
    else
      e.sex = random.Chance(operational ? 0.66 : 0.42) ? sex::kMasculino : sex::kFeminino;
    if (random.Chance(0.012))
      e.birth = std::nullopt;  // legacy record without a birth date

    double wage;
    if (management)
      wage = random.FromQuantiles(kWageManagement);
    else if (e.role == Role::kApprentice)
      wage = 0.68 + random.Real() * 0.32;
    else if (e.role == Role::kIntern)
      wage = 0.6 + random.Real() * 0.9;
    else
      wage = random.FromQuantiles(operational ? kWageOperational : kWageOffice);
    // Thousandths of the minimum wage, truncated. A wage of 1.0 gives exactly 1000, which
    // MonthlyPay treats specially.
    e.wagePermille = static_cast<int>(wage * 1000);

    // The index picked is the number of children, from 0 to 3.
    e.children = random.Pick(std::array{0.55, 0.22, 0.15, 0.08});
    e.transportVoucher = e.role != Role::kIntern && random.Chance(0.55);
    // Whole currency units turned into cents, 45.00 to 260.00, whereas the meal voucher below is
    // drawn in cents, 8.00 to 45.00. In both, 0 means no benefit.
    e.healthPlan = e.role == Role::kEmployee && random.Chance(0.35)
                       ? static_cast<Cents>(random.Between(45, 260)) * 100
                       : 0;
    e.mealVoucher = e.role != Role::kIntern && random.Chance(0.25)
                        ? static_cast<Cents>(random.Between(800, 4500))
                        : 0;
    e.nightShift = operational && e.role == Role::kEmployee && random.Chance(0.15);
    e.unhealthy = operational && random.Chance(0.3);
    e.overtimeChance = e.role != Role::kEmployee ? 0.0 : operational ? 0.45 : 0.08;
    e.absenceChance = e.role == Role::kIntern ? 0.04 : 0.1;
  }

  // Has to come before DrawLocationHistory, which must not place a move after the dismissal. A
  // contract ending after the horizon stays open.
  if (e.plannedEnd <= horizon)
    e.dismissal = e.plannedEnd;
  e.name = PersonName(random, e.sex);
  if (e.role != Role::kPartner)
    DrawLocationHistory(random, company, e, horizon);
  return e;
}

// Pay is a multiple of the competence's minimum wage, so it moves with it. Apprentices and interns
// get the unrounded product, which may be below the minimum: 680 thousandths of 141200 cents is
// 96016.
Cents MonthlyPay(const Employee& employee, Competence competence) {
  const Cents wage = MinimumWage(competence);
  const Cents exact = wage * employee.wagePermille / 1000;
  if (employee.role == Role::kApprentice || employee.role == Role::kIntern)
    return exact;
  // Returned before the rounding, which could lift it above the minimum: 151800 would become
  // 152000.
  if (employee.wagePermille == 1000)
    return wage;
  // Rounds to the nearest 100.00 for partners and 10.00 for others: 1450 thousandths of 141200 is
  // 204740, paid as 205000. The maximum covers rounding down below the minimum, as 1002
  // thousandths give 141482, then 141000, and so 141200.
  const Cents step = employee.role == Role::kPartner ? 10000 : 1000;
  return std::max(wage, (exact + step / 2) / step * step);
}

}  // namespace payroll
