// The generator's writable SQLite handle and its prepared statements.
#include "payroll/SqliteWriter.h"

#include <sqlite3.h>

#include "nrw/Exception.h"
#include "sql/SqliteBinding.h"

namespace payroll {

namespace {

// Writes rows through prepared SQLite statements and raises a database error when a step fails.
// SqliteWriter owns the handle and makes the statements, which keep a raw pointer to it and so
// must not be run after Close. A batch insert binds rows straight into a many-row statement and
// steps it when full; it also keeps a copy of the numbers, from which Flush inserts an incomplete
// batch row by row.
[[noreturn]] void Fail(sqlite3* db, std::string_view sql) {
  nrw::sqlite::RaiseDatabaseError(db, nrw::sqlite::StatementStart(sql));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql)
    : db_(db),
      sql_(sql),
      statement_(nrw::sqlite::PrepareStatement(db, sql, SQLITE_PREPARE_PERSISTENT)) {}

// Giving fewer values than the statement has parameters leaves the rest with their earlier
// bindings, since sqlite3_reset does not clear them.
void SqliteStatement::Run(std::span<const SqlValue> values) {
  int index = 1;
  for (const SqlValue& value : values)
    Bind(index++, value);
  Step();
}

void SqliteStatement::Bind(int index, const SqlValue& value) {
  nrw::sqlite::SqliteValue cell;
  switch (value.kind()) {
    case SqlValue::Kind::kNull:
      break;
    case SqlValue::Kind::kInteger:
      cell = value.integer();
      break;
    case SqlValue::Kind::kReal:
      cell = value.real();
      break;
    case SqlValue::Kind::kText:
      cell = value.text();
      break;
  }
  // The text outlives the step that follows, which is all SQLite needs of it.
  nrw::sqlite::BindValue(statement_.get(), index, cell, nrw::sqlite::TextLifetime::UntilStep, sql_);
}

void SqliteStatement::Step() {
  const int rc = sqlite3_step(statement_.get());
  // Reset before the result is checked, so the statement can be bound again after a failed step
  // too. A statement that returns a row also counts as failed, as only SQLITE_DONE is accepted.
  sqlite3_reset(statement_.get());
  if (rc != SQLITE_DONE)
    Fail(db_, sql_);
}

namespace {

// For 3 columns and 2 rows the text ends in "VALUES (?, ?, ?), (?, ?, ?)", whose parameters SQLite
// numbers 1 to 6 from left to right.
std::string InsertText(std::string_view table, std::string_view columns, int columnCount,
                       int rows) {
  std::string group = "(";
  for (int c = 0; c < columnCount; ++c)
    group += c ? ", ?" : "?";
  group += ")";
  std::string sql = "INSERT INTO " + std::string(table) + " (" + std::string(columns) + ") VALUES ";
  for (int r = 0; r < rows; ++r) {
    if (r)
      sql += ", ";
    sql += group;
  }
  return sql;
}

}  // namespace

// The product of columnCount and rowsPerStatement must stay within SQLite's limit on bound
// parameters, or preparing many_ fails.
SqliteBatchInsert::SqliteBatchInsert(sqlite3* db, std::string_view table, std::string_view columns,
                                     int columnCount, int rowsPerStatement)
    : columnCount_(columnCount),
      rowsPerStatement_(rowsPerStatement),
      many_(db, InsertText(table, columns, columnCount, rowsPerStatement)),
      one_(db, InsertText(table, columns, columnCount, 1)) {
  pending_.reserve(static_cast<size_t>(columnCount) * static_cast<size_t>(rowsPerStatement));
}

SqliteBatchInsert::~SqliteBatchInsert() {
  try {
    Flush();
  } catch (...) {
    // The transaction that holds these rows is not committed after an error anyway.
  }
}

// Each row must give exactly columnCount_ values, because Flush looks for column c of row r at r *
// columnCount_ + c.
void SqliteBatchInsert::Add(std::span<const SqlValue> row) {
  // With 3 columns and 2 rows already bound, the next row starts at parameter 7.
  int index = rowsBound_ * columnCount_ + 1;
  for (const SqlValue& value : row) {
    if (value.kind() == SqlValue::Kind::kText)
      throw nrw::Exception("SqliteBatchInsert: text values are not kept between rows");
    many_.Bind(index++, value);
    pending_.push_back({value.kind(), value.integer(), value.real()});
  }
  if (++rowsBound_ == rowsPerStatement_) {
    many_.Step();
    rowsBound_ = 0;
    pending_.clear();
  }
}

void SqliteBatchInsert::Flush() {
  // The remainder goes through one_, since stepping many_ would insert all its groups, including
  // those not bound for this batch.
  for (int r = 0; r < rowsBound_; ++r) {
    for (int c = 0; c < columnCount_; ++c) {
      const PendingValue& v = pending_[static_cast<size_t>(r) * columnCount_ + c];
      SqlValue value(std::nullopt);
      if (v.kind == SqlValue::Kind::kInteger)
        value = SqlValue(v.integer);
      else if (v.kind == SqlValue::Kind::kReal)
        value = SqlValue::Real(v.real);
      one_.Bind(c + 1, value);
    }
    one_.Step();
  }
  rowsBound_ = 0;
  pending_.clear();
}

SqliteWriter::SqliteWriter(const std::string& path)
    : db_(nrw::sqlite::OpenDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {}

SqliteBatchInsert SqliteWriter::PrepareBatch(std::string_view table, std::string_view columns,
                                             int columnCount, int rowsPerStatement) {
  // Built directly in the caller's object, which is what lets a class without copy or move be
  // returned.
  return SqliteBatchInsert(db_.get(), table, columns, columnCount, rowsPerStatement);
}

void SqliteWriter::Exec(std::string_view sql) {
  nrw::sqlite::ExecuteScript(db_.get(), sql);
}

void SqliteWriter::Close() {
  nrw::sqlite::CloseDatabase(db_);
}

}  // namespace payroll
