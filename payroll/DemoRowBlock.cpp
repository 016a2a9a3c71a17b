// Keeping demo rows and handing them on unchanged.
#include "payroll/DemoRowBlock.h"

#include <string_view>

namespace payroll {

void DemoRowBlock::AddRow(DemoTable table, std::span<const SqlValue> row) {
  // Taken before any value is pushed, so that values_.size() is the index of this row's first
  // value.
  rows_.push_back(
      {table, static_cast<uint32_t>(values_.size()), static_cast<uint32_t>(row.size())});
  for (const SqlValue& value : row) {
    if (value.kind() == SqlValue::Kind::kText) {
      // A text is kept as its offset and size in texts_, not as a pointer, because a later append
      // may move the buffer.
      values_.push_back({SqlValue::Kind::kText, static_cast<int64_t>(texts_.size()),
                         static_cast<double>(value.text().size())});
      texts_.append(value.text());
    } else {
      values_.push_back({value.kind(), value.integer(), value.real()});
    }
  }
}

// Counts capacity, not size: the memory the block holds, including room reserved by growth.
size_t DemoRowBlock::Bytes() const {
  return rows_.capacity() * sizeof(StoredRow) + values_.capacity() * sizeof(StoredValue) +
         texts_.capacity();
}

// Rebuilds each row in one reused vector. Text values are views into texts_, so the sink sees them
// without an intermediate string, and the block must stay unchanged during the call.
void DemoRowBlock::WriteTo(DemoRowSink& sink) const {
  std::vector<SqlValue> row;
  for (const StoredRow& stored : rows_) {
    row.clear();
    for (uint32_t i = 0; i < stored.valueCount; ++i) {
      const StoredValue& value = values_[stored.firstValue + i];
      switch (value.kind) {
        case SqlValue::Kind::kNull:
          row.emplace_back(std::nullopt);
          break;
        case SqlValue::Kind::kInteger:
          row.emplace_back(value.integer);
          break;
        case SqlValue::Kind::kReal:
          row.push_back(SqlValue::Real(value.real));
          break;
        case SqlValue::Kind::kText:
          row.emplace_back(std::string_view(texts_).substr(static_cast<size_t>(value.integer),
                                                           static_cast<size_t>(value.real)));
          break;
      }
    }
    sink.AddRow(stored.table, row);
  }
}

}  // namespace payroll
