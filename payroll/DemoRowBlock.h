// Demo rows kept for the writer: each row's table and values, texts copied into one buffer,
// so that a block costs a few allocations however many rows it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payroll/DemoRowSink.h"

namespace payroll {

class DemoRowBlock final : public DemoRowSink {
 public:
  void AddRow(DemoTable table, std::span<const SqlValue> row) override;

  size_t RowCount() const { return rows_.size(); }
  size_t Bytes() const;
  // Every row, in the order added.
  void WriteTo(DemoRowSink& sink) const;

 private:
  struct StoredRow {
    DemoTable table;
    uint32_t firstValue, valueCount;
  };
  struct StoredValue {
    SqlValue::Kind kind;
    int64_t integer;  // or the start of the text in texts_
    double real;      // or the text's size
  };
  std::vector<StoredRow> rows_;
  std::vector<StoredValue> values_;
  std::string texts_;
};

}  // namespace payroll
