// The demo rows into the database file: one prepared insert per table of the payroll
// schema, CalculoEvento many rows per statement.
#pragma once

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
  SqliteStatement& StatementOf(DemoTable table);

  SqliteStatement empresa_, estab_, organograma_, tipoContrato_, evento_, situacao_;
  SqliteStatement funcionario_, funcLocal_, afastamento_, reciboFerias_, feriasEvento_;
  SqliteStatement periodoCalculo_, funcPerCalculo_;
  SqliteBatchInsert calculoEvento_;
};

}  // namespace payroll
