// Monthly payslips of the demo payroll, computed the way a Brazilian payroll does, in
// simplified form: salary for the days paid (30 a full month), overtime at 50 % and 100 %
// (and at night), night and unhealthy-work allowances, function bonus, family allowance,
// absences and late arrivals in hours, voucher and health-plan deductions, INSS and IRRF
// withheld, the employer's INSS, FGTS and (in cooperatives) PIS, and the four totals:
// earnings (5021), the part of them above the salary (5022), deductions (5023) and net
// (5020 = 5021 - 5023). Partners receive pró-labore, interns a grant.
#include "payroll/DemoPayslip.h"

#include <algorithm>

#include "payroll/Catalogue.h"
#include "payroll/DemoEmployees.h"
#include "payroll/DemoTimeOff.h"
#include "payroll/Random.h"

namespace payroll {

namespace {

// Goes first in the key of each payslip's Random, so a different number here changes what every
// drawn payslip contains.
constexpr uint64_t kStreamPayslip = 5;
constexpr int64_t kMonthlyHours = 220;

// Value of `hundredthsOfHours` hours at the hourly rate of `salary`, times `percent` %.
Cents HoursValue(Cents salary, int64_t hundredthsOfHours, int64_t percent) {
  const int64_t scaled = salary * hundredthsOfHours * percent;
  const int64_t divisor = kMonthlyHours * 100 * 100;
  return (scaled + divisor / 2) / divisor;
}

// Collects the rows of one payslip in the caller's vector and keeps running sums of earnings and
// deductions beside them. Rows may be added in any order, because Totals sorts them; it therefore
// has to be the last call.
class Slip {
 public:
  // Clearing here means that a caller returning early leaves an empty payslip, not the rows of the
  // previous one.
  explicit Slip(std::vector<EventValue>& events) : events_(events) { events_.clear(); }
  void Earning(int event, int64_t reference, Cents value) {
    if (value <= 0)
      return;
    events_.push_back({event, reference, value});
    earnings_ += value;
  }
  void Deduction(int event, int64_t reference, Cents value) {
    if (value <= 0)
      return;
    events_.push_back({event, reference, value});
    deductions_ += value;
  }
  // Employer charges are listed on the payslip but stay out of both sums, so they don't change the
  // net.
  void Informative(int event, int64_t reference, Cents value) {
    if (value > 0)
      events_.push_back({event, reference, value});
  }
  // Pushes the total rows directly, not through Earning or Deduction, so they aren't summed again.
  // With earnings 250000, base 220000 and deductions 40000 it writes 250000, 30000 above the base,
  // 40000 and a net of 210000.
  void Totals(Cents base) {
    if (earnings_ == 0 && deductions_ == 0)
      return;
    events_.push_back({event::kTotalProventos, 0, earnings_});
    if (earnings_ > base)
      events_.push_back({event::kTotalVantagens, 0, earnings_ - base});
    if (deductions_ > 0)
      events_.push_back({event::kTotalDescontos, 0, deductions_});
    // The net has no sign check, so it is written even when it is zero or negative.
    events_.push_back({event::kLiquido, 0, earnings_ - deductions_});
    std::sort(events_.begin(), events_.end(),
              [](const EventValue& a, const EventValue& b) { return a.event < b.event; });
  }
  Cents Earnings() const { return earnings_; }
  Cents Deductions() const { return deductions_; }

 private:
  std::vector<EventValue>& events_;
  Cents earnings_ = 0, deductions_ = 0;
};

// Uses neither the days in force nor random draws: the reference is a fixed 30.00 days. As the pay
// is the only earning and also the base given to Totals, no row for earnings above the salary
// appears.
void PartnerSlip(const Employee& employee, Competence competence, Slip& slip) {
  const Cents proLabore = MonthlyPay(employee, competence);
  slip.Earning(event::kProLabore, 3000, proLabore);
  // The partner's 11 % stops at the INSS ceiling, while the employer's 20 % below is taken on the
  // whole pay.
  const Cents inss = Permille(std::min(proLabore, InssCeiling(competence)), 110);
  slip.Deduction(event::kInssProLabore, 1100, inss);
  const Contribution irrf = Irrf(proLabore, inss, employee.children, competence);
  slip.Deduction(event::kIrrfProLabore, irrf.ratePermille * 10, irrf.value);
  slip.Informative(event::kInssEmpresa, 2000, Permille(proLabore, 200));
  slip.Totals(proLabore);
}

}  // namespace

void ComputePayslip(const DemoCompany& company, const Employee& employee, Competence competence,
                    uint64_t seed, std::vector<EventValue>& events) {
  Slip slip(events);
  // Clips the contract to the month; from after to means that no day of it falls in this
  // competence.
  const Day from = std::max(employee.admission, competence.First());
  const Day to = std::min(employee.LastDay(competence.Last()), competence.Last());
  if (from > to)
    return;
  if (employee.role == Role::kPartner) {
    PartnerSlip(employee, competence, slip);
    return;
  }
  // The key is the seed, company, contract and month, so a payslip's draws don't depend on which
  // others were computed before it. Within one payslip the order of draws matters: a new draw
  // shifts the ones after it.
  Random random(seed,
                {kStreamPayslip, static_cast<uint64_t>(company.code),
                 static_cast<uint64_t>(employee.code), static_cast<uint64_t>(competence.index)});
  // A whole month counts as 30 days whether it has 28 or 31. A contract starting on 10 March
  // counts its 22 calendar days, and a part month is capped at 30.
  const bool wholeMonth = from == competence.First() && to == competence.Last();
  const int contractDays = wholeMonth ? 30 : std::min(30, to - from + 1);
  // UnpaidDays counts calendar days, so a 31-day month wholly on unpaid leave gives 30 - 31; the
  // floor turns that into 0 and the payslip stays empty.
  const int paidDays = std::max(0, contractDays - UnpaidDays(employee, from, to));
  if (paidDays == 0)
    return;
  const Cents salary = MonthlyPay(employee, competence);
  // Multiplying before dividing keeps the full salary exact at 30 days; 22 days of 200000 give
  // 146666, the fraction dropped.
  const Cents salaryPaid = salary * paidDays / 30;

  // Interns leave here with the grant and the totals alone: no draws, contributions or voucher
  // deductions.
  if (employee.role == Role::kIntern) {
    slip.Earning(event::kBolsaEstagio, paidDays * 100, salaryPaid);
    slip.Totals(salaryPaid);
    return;
  }
  slip.Earning(event::kSalario, paidDays * 100, salaryPaid);

  // Additions that form the contribution base.
  const bool working = paidDays >= 10;
  if (working && random.Chance(employee.overtimeChance)) {
    // One draw a statement: the order of a single expression's operands is the compiler's.
    const int64_t wholeHours = random.Between(2, 30);
    // References are in hundredths, so 7 hours plus the half hour is 750.
    const int64_t hours = wholeHours * 100 + (random.Chance(0.3) ? 50 : 0);
    slip.Earning(event::kHoraExtra50, hours, HoursValue(salary, hours, 150));
    if (random.Chance(0.25)) {
      const int64_t sundays = random.Between(4, 16) * 100;
      slip.Earning(event::kHoraExtra100, sundays, HoursValue(salary, sundays, 200));
    }
    // The night percentages are the day ones raised by a fifth: 150 becomes 180, and 200 becomes
    // 240.
    if (employee.nightShift && random.Chance(0.5)) {
      const int64_t night = random.Between(2, 12) * 100;
      slip.Earning(event::kHoraExtraNoturna50, night, HoursValue(salary, night, 180));
      if (random.Chance(0.2)) {
        const int64_t nightSundays = random.Between(4, 8) * 100;
        slip.Earning(event::kHoraExtraNoturna100, nightSundays,
                     HoursValue(salary, nightSundays, 240));
      }
    }
  }
  if (employee.nightShift) {
    // A full month gives 700 * 22 = 15400, or 154.00 h. The division comes before the 22 nights,
    // so 20 paid days give 466 * 22 = 10252.
    const int64_t hours = static_cast<int64_t>(paidDays) * 700 / 30 * 22;  // 7 h a night
    slip.Earning(event::kAdicionalNoturno, hours, HoursValue(salary, hours, 20));
  }
  if (employee.manager)
    slip.Earning(event::kGratificacao, 2000, Permille(salaryPaid, 200));
  // Based on the minimum wage, not the salary, and scaled by the paid days; the bonus above gets
  // the same scaling through salaryPaid.
  if (employee.unhealthy)
    slip.Earning(event::kInsalubridade, 2000,
                 Permille(MinimumWage(competence), 200) * paidDays / 30);

  // Absences, in hours.
  Cents absences = 0;
  if (paidDays >= 15 && random.Chance(employee.absenceChance)) {
    // Each absence is both a deduction row and part of the sum that lowers the contribution base;
    // the salary row itself keeps its full amount.
    auto absence = [&](int event, int64_t hours) {
      const Cents value = HoursValue(salary, hours, 100);
      slip.Deduction(event, hours, value);
      absences += value;
    };
    switch (random.Between(0, 4)) {
      case 0:
        absence(event::kFaltasHoras, random.Between(1, 7) * 100);
        break;
      case 1:
        absence(event::kAtrasos, random.Between(1, 8) * 50);
        break;
      case 2: {
        // A day is 8 hours, so two days give a reference of 1600. The lost rest day is charged
        // once, whether one, two or three days were missed.
        const int64_t days = random.Between(1, 3);
        absence(event::kFaltasDias, days * 800);
        absence(event::kDsrFaltas, 733);  // the week's paid rest day is lost
        break;
      }
      case 3:
        absence(event::kSaidaAntecipada, random.Between(1, 4) * 100);
        break;
      default:
        absence(event::kAtrasos, random.Between(1, 4) * 25);
        absence(event::kFaltasDias, 800);
        break;
    }
  }
  // Must be taken after the additions and before the family allowance, which is an earning but
  // stays out of the contribution base. Earnings of 250000 with absences of 8000 give 242000.
  const Cents base = std::max<Cents>(0, slip.Earnings() - absences);

  const FamilyAllowanceRule family = FamilyAllowance(competence);
  if (employee.children > 0 && base <= family.remunerationLimit)
    slip.Earning(event::kSalarioFamilia, employee.children * 100,
                 family.quotaPerChild * employee.children);

  if (employee.transportVoucher)
    slip.Deduction(event::kValeTransporte, 600, Permille(salaryPaid, 60));
  slip.Deduction(event::kPlanoSaude, 0, employee.healthPlan);
  slip.Deduction(event::kValeRefeicao, 0, employee.mealVoucher);

  // INSS has to be computed before IRRF, which takes its value as an input.
  const Contribution inss = InssEmployee(base, competence);
  slip.Deduction(event::kInss, inss.ratePermille * 10, inss.value);
  const Contribution irrf = Irrf(base, inss.value, employee.children, competence);
  slip.Deduction(event::kIrrf, irrf.ratePermille * 10, irrf.value);

  slip.Informative(event::kInssEmpresa, 2000, Permille(base, 200));
  // FGTS is 2 % for apprentices and 8 % for the others; the reference holds the same rate as 200
  // or 800.
  const int fgtsPermille = employee.role == Role::kApprentice ? 20 : 80;
  slip.Informative(event::kFgts, fgtsPermille * 10, Permille(base, fgtsPermille));
  if (company.profile.payrollPis)
    slip.Informative(event::kPis, 100, Permille(base, 10));
  slip.Totals(salaryPaid);
}

// Rates and salary are those of the month in which the holiday starts, even if it runs into the
// next one.
void ComputeHolidayEvents(const Employee& employee, const HolidayReceipt& receipt,
                          std::vector<EventValue>& events) {
  events.clear();
  const Competence competence = Competence::Of(YearOf(receipt.start), MonthOf(receipt.start));
  const Cents salary = MonthlyPay(employee, competence);
  const Cents holiday = salary * receipt.days / 30;
  // Adding 1 before dividing by 3 rounds to the nearest cent: 200000 gives 66667 and 100 gives 33.
  const Cents third = (holiday + 1) / 3;
  const Cents sold = salary * receipt.soldDays / 30;
  const Cents soldThird = (sold + 1) / 3;
  // Derived from the contract number instead of a draw, so recomputing a receipt gives the same
  // average: 4.0 % to 9.9 % of the holiday pay. Code 130 gives 40 + 10, or 5 %.
  const Cents overtimeAverage =
      employee.overtimeChance > 0.3 ? Permille(holiday, 40 + employee.code % 60) : 0;
  // Sold days and their third are left out of the taxed amount and join only the gross.
  const Cents taxable = holiday + third + overtimeAverage;
  const Contribution inss = InssEmployee(taxable, competence);
  const Contribution irrf = Irrf(taxable, inss.value, employee.children, competence);
  const Cents gross = taxable + sold + soldThird;

  // Drops zero amounts, so a receipt without sold days has no rows for them.
  auto add = [&](int event, int64_t reference, Cents value) {
    if (value > 0)
      events.push_back({event, reference, value});
  };
  // Nothing sorts these rows afterwards: the order of the calls is the order the caller receives,
  // and the header promises ascending codes.
  add(event::kInssFerias, inss.ratePermille * 10, inss.value);
  add(event::kIrrfFerias, irrf.ratePermille * 10, irrf.value);
  add(event::kFerias, receipt.days * 100, holiday);
  add(event::kTercoFerias, 0, third);
  add(event::kAbonoPecuniario, receipt.soldDays * 100, sold);
  add(event::kTercoAbono, 0, soldThird);
  add(event::kMediaHorasExtrasFerias, 0, overtimeAverage);
  add(event::kTotalBrutoFerias, 0, gross);
  add(event::kLiquidoFerias, 0, gross - inss.value - irrf.value);
}

}  // namespace payroll
