// The demo payroll in parts, in the order their rows are written: for each company, its
// contracts a block at a time, then its payroll of each competence, the same blocks at a
// time. A contract depends on nothing but the company, its number and the seed, so each
// part draws again the contracts it writes instead of keeping them: a part holds one block
// of contracts, whatever the size of the payroll, and the parts can be made in any order
// on any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "payroll/DemoDatabase.h"
#include "payroll/DemoModel.h"
#include "payroll/DemoRowSink.h"

namespace payroll {

class DemoPayrollParts {
 public:
  static constexpr int kContractsPerPart = 2048;

  DemoPayrollParts(const DemoOptions& options, const DemoSpan& span,
                   std::vector<DemoCompany> companies, int contractsPerPart = kContractsPerPart);
  ~DemoPayrollParts();

  size_t Count() const { return partsBefore_.back(); }
  // Writes the rows of one part; safe to call from several threads at once.
  void Make(size_t part, DemoRowSink& sink) const;

 private:
  struct FirstsInForce;

  std::vector<Employee> DrawContracts(const DemoCompany& company, int first, int last) const;
  // Per competence, the number of the company's first contract in force in it (0: none).
  const std::vector<int>& FirstInForce(size_t company) const;

  const DemoOptions& options_;
  const DemoSpan span_;
  const size_t months_;
  const int contractsPerPart_;
  const std::vector<DemoCompany> companies_;
  std::vector<size_t> blocks_;       // per company
  std::vector<size_t> partsBefore_;  // per company, and the whole count last
  std::unique_ptr<FirstsInForce[]> firstsInForce_;
};

}  // namespace payroll
