// The yearly tables behind the demo payslips: minimum wage, INSS, IRRF and family allowance.
// Values of 2023 to 2025 are the published ones; other years are derived from them and the
// minimum wage, which keeps the demo plausible without pretending to be a tax reference.
#include "payroll/PayrollTables.h"

#include <algorithm>
#include <array>

namespace payroll {

namespace {

// Everything is whole-number arithmetic on cents, with rates in thousandths and no state kept
// between calls. MinimumWage is the root: the INSS brackets start from it, and years without
// figures of their own scale those of 2025 by it for INSS and the family allowance. IRRF instead
// picks one of three fixed tables by year, and takes the INSS already withheld as an input.
constexpr int kFirstKnownYear = 2010;
// Minimum wage in force in January of each year, in cents, 2010 to 2026.
constexpr std::array<Cents, 17> kMinimumWageJanuary = {
    51000, 54500,  62200,  67800,  72400,  78800,  88000,  93700, 95400,
    99800, 103900, 110000, 121200, 130200, 141200, 151800, 162100};

Cents ScaleByMinimumWage(Cents amount2025, Competence competence) {
  const Cents wage = MinimumWage(competence);
  const Cents wage2025 = 151800;
  // Multiplies before dividing and adds half the divisor to round: 6500 at the 2026 wage of 162100
  // gives 6941.
  return (amount2025 * wage + wage2025 / 2) / wage2025;
}

struct InssTable {
  std::array<Cents, 4> upper;  // upper limit of each bracket; the first is the minimum wage
};
constexpr std::array<int, 4> kInssRatesPermille = {75, 90, 120, 140};

InssTable InssTableOf(Competence competence) {
  const int year = competence.Year();
  const Cents wage = MinimumWage(competence);
  if (year == 2023)
    return {{wage, 257129, 385694, 750749}};
  if (year == 2024)
    return {{wage, 266668, 400003, 778602}};
  if (year == 2025)
    return {{wage, 279388, 419083, 815741}};
  // The first limit follows the wage of the month, so in 2023 it moves in May while the other
  // three stay.
  return {{wage, ScaleByMinimumWage(279388, competence), ScaleByMinimumWage(419083, competence),
           ScaleByMinimumWage(815741, competence)}};
}

struct IrrfTable {
  std::array<Cents, 4> upper;      // upper limits of the exempt band and of 7.5 %, 15 %, 22.5 %
  std::array<Cents, 4> deduction;  // parcel to deduct at 7.5 %, 15 %, 22.5 %, 27.5 %
  Cents simplifiedDiscount;
};
constexpr std::array<int, 4> kIrrfRatesPermille = {75, 150, 225, 275};
constexpr Cents kDependantDeduction = 18959;

IrrfTable IrrfTableOf(Competence competence) {
  const int year = competence.Year();
  if (year <= 2023)
    return {{211200, 282665, 375105, 466468}, {15840, 37040, 65173, 88496}, 52800};
  if (year == 2024)
    return {{225920, 282665, 375105, 466468}, {16944, 38144, 66277, 89600}, 56480};
  return {{242880, 282665, 375105, 466468}, {18216, 39416, 67549, 90873}, 60720};
}

}  // namespace

// Halves round away from zero. Division truncates towards zero, so a negative amount is rounded as
// a positive one and negated: 1500 at 1 per mille gives 2, and -1500 gives -2.
Cents Permille(Cents base, int64_t permille) {
  const Cents scaled = base * permille;
  return scaled >= 0 ? (scaled + 500) / 1000 : -((-scaled + 500) / 1000);
}

Cents MinimumWage(Competence competence) {
  const int year = competence.Year();
  const int lastKnownYear = kFirstKnownYear + static_cast<int>(kMinimumWageJanuary.size()) - 1;
  if (year < kFirstKnownYear) {
    Cents reais = kMinimumWageJanuary.front() / 100;
    // Outside the table the wage moves in whole reais, rounded each year: 510 gives 469 for 2009,
    // and forwards 1621 gives 1702 for 2027.
    for (int y = kFirstKnownYear; y > year; --y)
      reais = (reais * 92 + 50) / 100;
    return reais * 100;
  }
  if (year > lastKnownYear) {
    Cents reais = kMinimumWageJanuary.back() / 100;
    for (int y = lastKnownYear; y < year; ++y)
      reais = (reais * 105 + 50) / 100;
    return reais * 100;
  }
  // Years whose wage rose after January need the month; the table holds only the January value.
  if (year == 2023 && competence.Month() >= 5)
    return 132000;
  if (year == 2020 && competence.Month() >= 2)
    return 104500;
  return kMinimumWageJanuary[static_cast<size_t>(year - kFirstKnownYear)];
}

Contribution InssEmployee(Cents base, Competence competence) {
  const InssTable table = InssTableOf(competence);
  Cents lower = 0;
  int64_t scaled = 0;  // cents times permille
  int rate = kInssRatesPermille[0];
  // Each rate applies only to the slice inside its bracket, and nothing is charged above the last
  // limit. In 2025 a base of 300000 adds 151800 at 75, 127588 at 90 and 20612 at 120, giving 25341
  // and the rate 120. A base of zero gives 0 and the lowest rate.
  for (size_t i = 0; i < table.upper.size() && base > lower; ++i) {
    const Cents upper = std::min(base, table.upper[i]);
    scaled += (upper - lower) * kInssRatesPermille[i];
    rate = kInssRatesPermille[i];
    lower = table.upper[i];
  }
  return {(scaled + 500) / 1000, rate};
}

Cents InssCeiling(Competence competence) {
  return InssTableOf(competence).upper.back();
}

Contribution Irrf(Cents taxable, Cents inssPaid, int dependants, Competence competence) {
  const IrrfTable table = IrrfTableOf(competence);
  const Cents legal = inssPaid + kDependantDeduction * dependants;
  const Cents base = taxable - std::max(legal, table.simplifiedDiscount);
  if (base <= table.upper[0])
    return {0, 0};
  size_t band = 0;
  // upper[0] ends the exempt band, hence the + 1. In 2025, 500000 with INSS of 50000 and no
  // dependants loses the larger discount, 60720; the base 439280 stops at band 2, and 98838 less
  // 67549 is 31289.
  while (band + 1 < table.upper.size() && base > table.upper[band + 1])
    ++band;
  const Cents tax = Permille(base, kIrrfRatesPermille[band]) - table.deduction[band];
  // A tax below 10 reais is not withheld, and the rate is then given as zero too.
  if (tax < 1000)
    return {0, 0};
  return {tax, kIrrfRatesPermille[band]};
}

FamilyAllowanceRule FamilyAllowance(Competence competence) {
  switch (competence.Year()) {
    case 2023:
      return {175418, 5982};
    case 2024:
      return {181926, 6204};
    case 2025:
      return {190604, 6500};
    default:
      return {ScaleByMinimumWage(190604, competence), ScaleByMinimumWage(6500, competence)};
  }
}

}  // namespace payroll
