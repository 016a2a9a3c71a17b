// The demo payroll as the generator holds it in memory before writing it: companies with
// their establishments and units, and employees with their location history, leaves and
// holiday receipts. Days are whole days (CivilDay.h), money whole cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "payroll/CivilDay.h"
#include "payroll/DemoNames.h"
#include "payroll/PayrollTables.h"

namespace payroll {

// The months generated and the dates around them.
struct DemoSpan {
  Competence first, last;
  Day Start() const { return first.First(); }
  // The database's "today": nothing happens after the last day of the last competence.
  Day Horizon() const { return last.Last(); }
};

struct DemoUnit {
  std::string classification, description;
  double weight;
  bool operational;
};

struct DemoEstablishment {
  int code;
  std::string name;
  double weight;
  std::vector<DemoUnit> units;
};

struct DemoCompany {
  int code;
  CompanyProfile profile;
  Day founded;
  int employees;
  std::vector<DemoEstablishment> establishments;
};

enum class Role { kPartner, kEmployee, kApprentice, kIntern };

struct Placement {
  Day date;
  int kind;           // TipoTransf
  int establishment;  // index into DemoCompany::establishments
  int unit;           // index into DemoEstablishment::units
};

struct Leave {
  Day start;
  std::optional<Day> end;  // empty while the leave has no known end
  int situation;
};

struct HolidayReceipt {
  Day acquisitionStart;  // ReciboFerias.DataInicial
  Day start;             // ReciboFerias.DataInicialFerias
  int days;
  int soldDays;  // abono pecuniário
  int kind;      // TipoRecibo
};

struct Employee {
  int code;
  std::string name;
  std::optional<int> sex;
  std::optional<Day> birth;
  Day admission;
  Day plannedEnd;                // last day of the contract, possibly after the horizon
  std::optional<Day> dismissal;  // plannedEnd when it is not after the horizon
  int contractType;
  Role role;
  int wagePermille;  // salary (or grant, or pró-labore) in thousandths of the minimum wage
  int children;
  bool transportVoucher, nightShift, unhealthy, manager;
  Cents healthPlan, mealVoucher;
  double overtimeChance, absenceChance;
  std::vector<Placement> placements;  // ascending dates, the first at the admission
  std::vector<Leave> leaves;          // ascending starts
  std::vector<HolidayReceipt> holidays;

  // Last day on which the contract is in force within the generated span.
  Day LastDay(Day horizon) const { return dismissal ? *dismissal : horizon; }
  // The location row in force on `day` (the latest dated on or before it).
  const Placement& PlacementOn(Day day) const;
  bool Operational(const DemoCompany& company, Day day) const;
};

}  // namespace payroll
