// The parts of the demo payroll: where a part falls (company, competence, block of
// contracts), the contracts it draws, and the first contract in force of each competence,
// found once per company for the minimum wage row.
#include "payroll/DemoPayrollParts.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "nrw/Interrupt.h"
#include "payroll/DemoEmployees.h"
#include "payroll/DemoRows.h"
#include "payroll/DemoTimeOff.h"

namespace payroll {

// Held in an array behind a unique_ptr, as a once_flag can be neither copied nor moved. `codes`
// has one entry a month, 0 where no contract is in force.
struct DemoPayrollParts::FirstsInForce {
  std::once_flag found;
  std::vector<int> codes;
};

// Numbers the parts company by company. With 450 contracts, 200 to a part and 12 months, a company
// has 3 blocks and 3 * (1 + 12) = 39 parts. `contractsPerPart` must be positive, as it divides.
DemoPayrollParts::DemoPayrollParts(const DemoOptions& options, const DemoSpan& span,
                                   std::vector<DemoCompany> companies, int contractsPerPart)
    : options_(options),
      span_(span),
      months_(static_cast<size_t>(span.last.index - span.first.index + 1)),
      contractsPerPart_(contractsPerPart),
      companies_(std::move(companies)),
      firstsInForce_(std::make_unique<FirstsInForce[]>(companies_.size())) {
  partsBefore_.push_back(0);
  for (const DemoCompany& company : companies_) {
    const size_t perPart = static_cast<size_t>(contractsPerPart_);
    // Rounded up, so the last block may be short; a company without contracts gets no parts.
    const size_t blocks = (static_cast<size_t>(company.employees) + perPart - 1) / perPart;
    blocks_.push_back(blocks);
    partsBefore_.push_back(partsBefore_.back() + blocks * (1 + months_));
  }
}

// Defined here, where FirstsInForce is complete, as the unique_ptr needs to delete it.
DemoPayrollParts::~DemoPayrollParts() = default;

void DemoPayrollParts::Make(size_t part, DemoRowSink& sink) const {
  // The last company starting at or before `part`; of equal starts the last wins, which skips
  // companies without parts and keeps blocks_[company] above zero below.
  const size_t company =
      static_cast<size_t>(std::distance(
          partsBefore_.begin(), std::upper_bound(partsBefore_.begin(), partsBefore_.end(), part))) -
      1;
  const size_t local = part - partsBefore_[company];
  // Month 0 holds the employee rows, month 1 the first competence. With 3 blocks, local part 16 is
  // month 5, block 1: contracts 201 to 400.
  const size_t month = local / blocks_[company];
  const size_t block = local % blocks_[company];
  const DemoCompany& owner = companies_[company];
  const int first = static_cast<int>(block) * contractsPerPart_ + 1;
  const int last = std::min(owner.employees, first + contractsPerPart_ - 1);
  const std::vector<Employee> contracts = DrawContracts(owner, first, last);
  DemoRows rows(sink);
  if (month == 0) {
    for (const Employee& employee : contracts)
      rows.WriteEmployee(owner, employee);
    return;
  }
  Competence competence = span_.first;
  competence.index += static_cast<int>(month) - 1;
  // Only the first block writes the header, so each competence gets it once, ahead of its
  // payslips.
  if (block == 0)
    rows.WritePeriodHeader(owner, competence);
  rows.WritePayslips(owner, contracts, competence, span_, options_.seed,
                     FirstInForce(company)[month - 1]);
}

std::vector<Employee> DemoPayrollParts::DrawContracts(const DemoCompany& company, int first,
                                                      int last) const {
  std::vector<Employee> contracts;
  contracts.reserve(static_cast<size_t>(std::max(0, last - first + 1)));
  for (int code = first; code <= last; ++code) {
    nrw::ThrowIfInterrupted();
    Employee employee = MakeEmployee(company, code, span_, options_.seed);
    // Holidays come before leaves, because DrawLeaves rejects leaves that overlap holidays already
    // drawn.
    DrawHolidays(company, employee, span_, options_.seed);
    DrawLeaves(company, employee, span_, options_.seed);
    contracts.push_back(std::move(employee));
  }
  return contracts;
}

// Threads asking for the same company wait for one search. If it throws, the flag stays unset and
// the next call searches again.
const std::vector<int>& DemoPayrollParts::FirstInForce(size_t company) const {
  FirstsInForce& firsts = firstsInForce_[company];
  std::call_once(firsts.found, [&] {
    const DemoCompany& owner = companies_[company];
    std::vector<int> codes(months_, 0);
    size_t missing = months_;
    // Contracts one at a time: nearly always the first few are in force in every month.
    for (int code = 1; code <= owner.employees && missing > 0; ++code) {
      const Employee employee = DrawContracts(owner, code, code).front();
      Competence competence = span_.first;
      for (size_t month = 0; month < months_; ++month, ++competence.index) {
        // Codes ascend, so the first match is the lowest and is kept.
        if (codes[month] == 0 && InForce(employee, competence, span_)) {
          codes[month] = code;
          --missing;
        }
      }
    }
    firsts.codes = std::move(codes);
  });
  return firsts.codes;
}

}  // namespace payroll
