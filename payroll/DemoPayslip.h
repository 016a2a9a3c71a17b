// The monthly payslip of a demo contract and the events of its holiday receipts, as rows of
// (event code, reference, value).
#pragma once

#include <cstdint>
#include <vector>

#include "payroll/DemoModel.h"

namespace payroll {

struct EventValue {
  int event;
  int64_t reference;  // hundredths: days, hours, percent or children, by event
  Cents value;
};

// Events of the employee in the competence, ascending by event code; empty when the
// contract is not in force in the competence or nothing is paid in it.
void ComputePayslip(const DemoCompany& company, const Employee& employee, Competence competence,
                    uint64_t seed, std::vector<EventValue>& events);

// Events of one holiday receipt, ascending by event code (the reference is not stored).
void ComputeHolidayEvents(const Employee& employee, const HolidayReceipt& receipt,
                          std::vector<EventValue>& events);

}  // namespace payroll
