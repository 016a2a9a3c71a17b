// The demo payroll's parts draw their contracts again in blocks instead of keeping a
// company's contracts: whatever the block size, the parts give the rows, in their order,
// that one block holding each whole company gives (the period rows once per competence,
// the minimum wage on the first contract in force even when it falls in a later block).
#include "payroll/DemoPayrollParts.h"

#include <gtest/gtest.h>

#include <string>

#include "payroll/DemoCompanies.h"
#include "payroll/DemoRowSink.h"

namespace {

using payroll::DemoTable;
using payroll::SqlValue;

// Every row as one line of text, in the order received.
class TextSink final : public payroll::DemoRowSink {
 public:
  void AddRow(DemoTable table, std::span<const SqlValue> row) override {
    text_ += std::to_string(static_cast<int>(table));
    for (const SqlValue& value : row) {
      text_ += '|';
      switch (value.kind()) {
        case SqlValue::Kind::kNull:
          text_ += "NULL";
          break;
        case SqlValue::Kind::kInteger:
          text_ += std::to_string(value.integer());
          break;
        case SqlValue::Kind::kReal:
          text_ += std::to_string(value.real());
          break;
        case SqlValue::Kind::kText:
          text_ += value.text();
          break;
      }
    }
    text_ += '\n';
    if (table == DemoTable::kPeriodoCalculo)
      ++periods_;
  }
  const std::string& text() const { return text_; }
  int periods() const { return periods_; }

 private:
  std::string text_;
  int periods_ = 0;
};

std::string Rows(const payroll::DemoOptions& options, int contractsPerPart, int* periods) {
  const payroll::DemoSpan span{payroll::Competence::Of(options.firstYear, options.firstMonth),
                               payroll::Competence::Of(options.lastYear, options.lastMonth)};
  const payroll::DemoPayrollParts parts(
      options, span,
      payroll::BuildCompanies(options.companies, options.employees, span, options.seed),
      contractsPerPart);
  TextSink sink;
  for (size_t part = 0; part < parts.Count(); ++part)
    parts.Make(part, sink);
  *periods = sink.periods();
  return sink.text();
}

TEST(DemoPayrollPartsTest, AnyBlockOfContractsGivesTheRowsOfWholeCompanies) {
  payroll::DemoOptions options;
  options.companies = 3;
  options.employees = 150;
  options.seed = 9;
  options.firstYear = 2023;
  options.firstMonth = 11;
  options.lastYear = 2025;
  options.lastMonth = 2;
  int wholePeriods = 0;
  const std::string whole = Rows(options, 1000, &wholePeriods);
  EXPECT_EQ(wholePeriods, 3 * 16);
  ASSERT_GT(whole.size(), 100000u);
  for (int perPart : {1, 7, 64}) {
    SCOPED_TRACE(std::to_string(perPart) + " contracts per part");
    int periods = 0;
    EXPECT_TRUE(Rows(options, perPart, &periods) == whole) << "the rows differ";
    EXPECT_EQ(periods, wholePeriods);
  }
}

}  // namespace
