// Rows of the demo payroll. Dates go in as ISO text, an unknown date as NULL; money and
// hours as numbers with two decimals.
#include "payroll/DemoRows.h"

#include <algorithm>
#include <string>

#include "payroll/Catalogue.h"
#include "payroll/PayrollTables.h"

namespace payroll {

namespace {

SqlValue Money(Cents cents) {
  return SqlValue::Hundredths(cents);
}

// Pads the month to two digits: March 2024 gives "Folha mensal 03/2024".
std::string PeriodDescription(Competence competence) {
  const int month = competence.Month();
  return std::string("Folha mensal ") + (month < 10 ? "0" : "") + std::to_string(month) + "/" +
         std::to_string(competence.Year());
}

}  // namespace

void DemoRows::WriteCatalogues() {
  for (const ContractTypeDefinition& type : ContractTypes())
    sink_.Add(DemoTable::kTipoContrato, {type.code, type.description, type.constaCaged});
  for (const EventDefinition& event : Events())
    sink_.Add(DemoTable::kEvento,
              {event.code, event.description, event.structure, event.procedure});
  for (const SituationDefinition& situation : Situations())
    sink_.Add(DemoTable::kSituacao, {situation.code, situation.description, situation.type});
}

void DemoRows::WriteCompany(const DemoCompany& company) {
  sink_.Add(DemoTable::kEmpresa, {company.code, company.profile.name});
  for (const DemoEstablishment& establishment : company.establishments)
    sink_.Add(DemoTable::kEstab, {company.code, establishment.code, establishment.name});
  // A second pass over the establishments, so that all the ESTAB rows of the company come before
  // its first Organograma row.
  for (const DemoEstablishment& establishment : company.establishments) {
    for (const DemoUnit& unit : establishment.units)
      sink_.Add(DemoTable::kOrganograma,
                {company.code, establishment.code, unit.classification, unit.description});
  }
}

// The company must be the one the contract was drawn for, since its code goes into every row and
// placements are looked up in its establishments.
void DemoRows::WriteEmployee(const DemoCompany& company, const Employee& employee) {
  const int c = company.code;
  const int e = employee.code;
  // The date texts are named locals because the row takes data() from them; they have to outlive
  // the Add call. A missing date gets an empty buffer that isn't read, as NULL is passed instead.
  const IsoText birth = employee.birth ? IsoDate(*employee.birth) : IsoText{};
  const IsoText admission = IsoDate(employee.admission);
  const IsoText dismissal = employee.dismissal ? IsoDate(*employee.dismissal) : IsoText{};
  sink_.Add(DemoTable::kFuncionario,
            {c, e, employee.name, employee.sex,
             employee.birth ? SqlValue(birth.data()) : SqlValue(std::nullopt), admission.data(),
             employee.dismissal ? SqlValue(dismissal.data()) : SqlValue(std::nullopt),
             employee.contractType});
  for (const Placement& placement : employee.placements) {
    // The placement holds positions in the company's lists, not codes; the codes written to the
    // row are read from there.
    const DemoEstablishment& establishment = company.establishments[placement.establishment];
    const IsoText date = IsoDate(placement.date);
    sink_.Add(DemoTable::kFuncLocal, {c, e, date.data(), placement.kind, establishment.code,
                                      establishment.units[placement.unit].classification});
  }
  for (const Leave& leave : employee.leaves) {
    const IsoText start = IsoDate(leave.start);
    // A leave with no known end is written with a NULL end date.
    const IsoText end = leave.end ? IsoDate(*leave.end) : IsoText{};
    sink_.Add(DemoTable::kAfastamento, {c, e, start.data(), leave.situation,
                                        leave.end ? SqlValue(end.data()) : SqlValue(std::nullopt)});
  }
  for (const HolidayReceipt& receipt : employee.holidays) {
    const IsoText acquisition = IsoDate(receipt.acquisitionStart);
    const IsoText start = IsoDate(receipt.start);
    sink_.Add(DemoTable::kReciboFerias, {c, e, acquisition.data(), start.data(), receipt.kind});
    // Refills events_ for each receipt, so its rows must be written before the next one is
    // computed. Each row repeats the receipt's two dates, and the event's reference is dropped.
    ComputeHolidayEvents(employee, receipt, events_);
    for (const EventValue& event : events_)
      sink_.Add(DemoTable::kFeriasEvento,
                {c, e, acquisition.data(), start.data(), event.event, Money(event.value)});
  }
}

// Two intervals overlap when each starts no later than the other ends. An admission on the last
// day of the month therefore counts, and so does a last day falling on the first.
bool InForce(const Employee& employee, Competence competence, const DemoSpan& span) {
  return employee.admission <= competence.Last() &&
         employee.LastDay(span.Horizon()) >= competence.First();
}

void DemoRows::WritePeriodHeader(const DemoCompany& company, Competence competence) {
  // Year and month as one number, which sorts by time: March 2024 is 202403. WritePayslips builds
  // the same number, and the two must agree for payslips to match their period.
  const int period = competence.Year() * 100 + competence.Month();
  const IsoText compet = IsoDate(competence.First());
  sink_.Add(DemoTable::kPeriodoCalculo,
            {company.code, period, compet.data(), PeriodDescription(competence)});
}

// Writes one FuncPerCalculo row for each contract in force, then its events in ascending code.
// That row is written before the payslip is computed, so it is there even when nothing is paid in
// the month.
void DemoRows::WritePayslips(const DemoCompany& company, std::span<const Employee> employees,
                             Competence competence, const DemoSpan& span, uint64_t seed,
                             int minimumWageHolder) {
  const int c = company.code;
  const int period = competence.Year() * 100 + competence.Month();
  for (const Employee& employee : employees) {
    if (!InForce(employee, competence, span))
      continue;
    const Day lastDay = employee.LastDay(span.Horizon());
    // The placement is that of the end of the month, or of the contract's last day if it ends
    // earlier. A contract ending on 12 March is looked up on the 12th, not the 31st.
    const Placement& placement = employee.PlacementOn(std::min(lastDay, competence.Last()));
    const IsoText dataLocal = IsoDate(placement.date);
    sink_.Add(DemoTable::kFuncPerCalculo, {c, period, employee.code, dataLocal.data()});

    ComputePayslip(company, employee, competence, seed, events_);
    // Added after ComputePayslip has made its totals, so the minimum wage is shown on the payslip
    // without counting as an earning.
    if (employee.code == minimumWageHolder) {
      EventValue wage{event::kSalarioMinimo, 0, MinimumWage(competence)};
      auto at = events_.begin();
      // Finds the first code not below the wage's, which keeps the events ascending without
      // sorting again. On an empty payslip the loop stops at once and the wage becomes the only
      // event.
      while (at != events_.end() && at->event < wage.event)
        ++at;
      events_.insert(at, wage);
    }
    // References are stored in hundredths like money, so 3000 goes in as 30.00.
    for (const EventValue& event : events_)
      sink_.Add(DemoTable::kCalculoEvento,
                {c, period, employee.code, event.event, SqlValue::Hundredths(event.reference),
                 Money(event.value)});
  }
}

}  // namespace payroll
