// The inserts of the demo rows, table by table.
#include "payroll/DemoTableWriter.h"

#include <string>

#include "payroll/DemoTables.h"

namespace payroll {
namespace {

// Rows per INSERT of CalculoEvento, the table with most rows by far: one statement for many
// rows saves most of the per-statement work.
constexpr int kCalculoEventoRowsPerInsert = 50;

std::string InsertOf(const DemoTableColumns& table) {
  std::string sql =
      "INSERT INTO " + std::string(table.name) + " (" + std::string(table.columns) + ") VALUES (";
  for (int c = 0; c < table.count; ++c)
    sql += c ? ", ?" : "?";
  return sql + ")";
}

}  // namespace

DemoTableWriter::DemoTableWriter(SqliteWriter& db)
    : calculoEvento_(db.PrepareBatch(
          ColumnsOf(DemoTable::kCalculoEvento).name, ColumnsOf(DemoTable::kCalculoEvento).columns,
          ColumnsOf(DemoTable::kCalculoEvento).count, kCalculoEventoRowsPerInsert)) {
  inserts_.reserve(kDemoTableCount);
  for (const DemoTableColumns& table : DemoTables())
    inserts_.push_back(db.Prepare(InsertOf(table)));
}

void DemoTableWriter::AddRow(DemoTable table, std::span<const SqlValue> row) {
  if (table == DemoTable::kCalculoEvento)
    calculoEvento_.Add(row);
  else
    inserts_[static_cast<size_t>(table)].Run(row);
}

void DemoTableWriter::Flush() {
  calculoEvento_.Flush();
}

}  // namespace payroll
