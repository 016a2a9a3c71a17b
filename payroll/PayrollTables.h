// Brazilian payroll figures of a competence that the demo payslips are computed with: the
// national minimum wage, the employee's INSS contribution table, the monthly IRRF table and
// the family allowance (salário-família). Money is in whole cents throughout.
#pragma once

#include <cstdint>

#include "payroll/CivilDay.h"

namespace payroll {

using Cents = int64_t;

// `permille` thousandths of `base`, rounded half away from zero to the cent.
Cents Permille(Cents base, int64_t permille);

// The minimum wage in force in the competence: the real values from 2010 to 2026
// (including 1302.00 in January to April 2023 and 1320.00 from May 2023); earlier years
// fall 8 % a year from 2010, later years rise 5 % a year from 2026, in whole reais.
Cents MinimumWage(Competence competence);

// Employee's INSS contribution, progressive over the four brackets of the year's table
// (2023 to 2025 as published; other years the 2025 limits scaled by the minimum wage).
struct Contribution {
  Cents value;
  int ratePermille;  // rate of the highest bracket reached
};
Contribution InssEmployee(Cents base, Competence competence);
// Upper limit of the contribution (teto), the base of the partners' 11 % contribution.
Cents InssCeiling(Competence competence);

// Monthly IRRF withheld on `taxable` (gross taxable income) after the INSS paid and the
// dependants, or after the simplified monthly discount when it is larger. Amounts under
// R$ 10.00 are not withheld (value 0).
Contribution Irrf(Cents taxable, Cents inssPaid, int dependants, Competence competence);

// Salário-família: paid per child under 14 to employees whose remuneration is at most the
// limit of the year.
struct FamilyAllowanceRule {
  Cents remunerationLimit;
  Cents quotaPerChild;
};
FamilyAllowanceRule FamilyAllowance(Competence competence);

}  // namespace payroll
