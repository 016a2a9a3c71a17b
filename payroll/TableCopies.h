// The demo rows on their way into the loaded tables: each row goes into its table's binary
// COPY buffer, and a full buffer becomes one COPY on whichever session of the pool is free,
// so that the tables, the biggest one too, are written by several sessions at once.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "payroll/BinaryCopy.h"
#include "payroll/DemoRowSink.h"
#include "payroll/DemoTables.h"
#include "payroll/SessionPool.h"

namespace payroll {

class TableCopies final : public DemoRowSink {
 public:
  // `columns`: the server types of each table's columns, in the order of DemoTables.
  TableCopies(SessionPool& pool, std::array<std::vector<CopyType>, kDemoTableCount> columns);

  void AddRow(DemoTable table, std::span<const SqlValue> row) override;
  // Sends what the buffers still hold; SessionPool::Wait then waits for the last COPY.
  void Flush();

  // Rows given so far, per table.
  size_t Rows(DemoTable table) const { return rows_[static_cast<size_t>(table)]; }

 private:
  void Send(DemoTable table);

  SessionPool& pool_;
  std::array<std::unique_ptr<BinaryCopy>, kDemoTableCount> buffers_;
  std::array<size_t, kDemoTableCount> rows_{};
};

}  // namespace payroll
