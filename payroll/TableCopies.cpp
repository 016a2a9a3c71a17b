// Cutting each table's rows into COPY buffers of a few megabytes.
#include "payroll/TableCopies.h"

#include "payroll/LoadSchema.h"

namespace payroll {
namespace {

// Big enough that a COPY's own cost is small beside its rows, small enough that the
// buffers queued and in flight stay at a few dozen megabytes.
constexpr size_t kCopyBytes = size_t{4} << 20;

}  // namespace

TableCopies::TableCopies(SessionPool& pool,
                         std::array<std::vector<CopyType>, kDemoTableCount> columns)
    : pool_(pool) {
  for (size_t i = 0; i < kDemoTableCount; ++i)
    buffers_[i] = std::make_unique<BinaryCopy>(std::move(columns[i]));
}

void TableCopies::AddRow(DemoTable table, std::span<const SqlValue> row) {
  const size_t index = static_cast<size_t>(table);
  buffers_[index]->Add(row);
  ++rows_[index];
  if (buffers_[index]->Bytes() >= kCopyBytes)
    Send(table);
}

void TableCopies::Flush() {
  for (const DemoTableColumns& table : DemoTables()) {
    if (buffers_[static_cast<size_t>(table.table)]->RowCount() > 0)
      Send(table.table);
  }
}

void TableCopies::Send(DemoTable table) {
  const DemoTableColumns& columns = ColumnsOf(table);
  auto data = std::make_shared<const std::string>(buffers_[static_cast<size_t>(table)]->Take());
  const std::string sql = "COPY " + LoadName(columns.name) + " (" + std::string(columns.columns) +
                          ") FROM STDIN (FORMAT binary)";
  // One buffer queued per session beside the one each is sending.
  pool_.Submit([sql, data](LoadSession& session) { session.Copy(sql, *data); },
               static_cast<size_t>(pool_.Size()));
}

}  // namespace payroll
