// The demo rows into the database file: one prepared insert per table of the payroll
// schema, CalculoEvento many rows per statement.
#pragma once

#include <vector>

#include "payroll/DemoRowSink.h"
#include "payroll/SqliteWriter.h"

namespace payroll {

class DemoTableWriter final : public DemoRowSink {
 public:
  explicit DemoTableWriter(SqliteWriter& db);

  void AddRow(DemoTable table, std::span<const SqlValue> row) override;
  // Inserts the rows still held for a many-row statement; call before committing.
  void Flush();

 private:
  std::vector<SqliteStatement> inserts_;  // per DemoTable; CalculoEvento's unused
  SqliteBatchInsert calculoEvento_;
};

}  // namespace payroll
