// The employees of the demo payroll: personal data, contract, pay profile and location
// history of each contract, and the monthly salary that follows from them.
#pragma once

#include <cstdint>

#include "payroll/DemoModel.h"

namespace payroll {

// Contract number `code` (1 upwards) of the company. The first contracts are the partners.
Employee MakeEmployee(const DemoCompany& company, int code, const DemoSpan& span, uint64_t seed);

// Number of partners of a company with the given number of contracts.
int PartnersOf(const DemoCompany& company);

// The salary (grant, pró-labore) of the employee in the competence: the multiple of the
// minimum wage, rounded to ten reais and never below the minimum wage for a full-time
// employee; apprentices and interns may earn less.
Cents MonthlyPay(const Employee& employee, Competence competence);

}  // namespace payroll
