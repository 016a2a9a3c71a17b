// A writable SQLite database for the demo generator: an owning handle and prepared
// statements that bind a row and step it in one call. The host's connections are read-only;
// this one exists only to build a database file. It stands on the host's SQLite layer:
// errors raise nrw::EDatabaseError with SQLite's message and the start of the statement.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sql/SqliteDatabase.h"

namespace payroll {

// A value of a row to bind: a whole number, money in cents, text, or NULL.
class SqlValue {
 public:
  enum class Kind { kNull, kInteger, kReal, kText };
  SqlValue(std::nullopt_t) {}
  SqlValue(int value) : kind_(Kind::kInteger), integer_(value) {}
  SqlValue(int64_t value) : kind_(Kind::kInteger), integer_(value) {}
  SqlValue(std::string_view text) : kind_(Kind::kText), text_(text) {}
  SqlValue(const char* text) : kind_(Kind::kText), text_(text) {}
  SqlValue(const std::string& text) : kind_(Kind::kText), text_(text) {}
  SqlValue(const std::optional<int>& value) {
    if (value)
      *this = SqlValue(*value);
  }
  // Hundredths (cents, hundredths of an hour) stored as a number with two decimals.
  static SqlValue Hundredths(int64_t value) { return Real(static_cast<double>(value) / 100.0); }
  static SqlValue Real(double value) {
    SqlValue v(std::nullopt);
    v.kind_ = Kind::kReal;
    v.real_ = value;
    return v;
  }

  Kind kind() const { return kind_; }
  int64_t integer() const { return integer_; }
  double real() const { return real_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_ = Kind::kNull;
  int64_t integer_ = 0;
  double real_ = 0;
  std::string_view text_;
};

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  // Binds the values to the parameters 1..n, steps once and resets.
  void Run(std::span<const SqlValue> values);
  void Run(std::initializer_list<SqlValue> values) { Run({values.begin(), values.size()}); }
  // The same in two steps: bind parameters (from 1), then step once and reset.
  void Bind(int index, const SqlValue& value);
  void Step();

 private:
  sqlite3* db_;
  std::string sql_;
  nrw::sqlite::StatementHandle statement_;
};

// Inserts rows into one table many at a time: a statement of `rowsPerStatement` VALUES
// groups runs when as many rows are bound, the remainder one by one at Flush (called by the
// destructor too, where an error is lost: call Flush before committing).
class SqliteBatchInsert {
 public:
  SqliteBatchInsert(sqlite3* db, std::string_view table, std::string_view columns, int columnCount,
                    int rowsPerStatement);
  ~SqliteBatchInsert();
  SqliteBatchInsert(const SqliteBatchInsert&) = delete;
  SqliteBatchInsert& operator=(const SqliteBatchInsert&) = delete;

  void Add(std::span<const SqlValue> row);
  void Add(std::initializer_list<SqlValue> row) { Add({row.begin(), row.size()}); }
  void Flush();

 private:
  struct PendingValue {
    SqlValue::Kind kind;
    int64_t integer;
    double real;
  };
  int columnCount_, rowsPerStatement_, rowsBound_ = 0;
  SqliteStatement many_, one_;
  std::vector<PendingValue> pending_;  // rows bound to `many_`, replayed by Flush (no text)
};

class SqliteWriter {
 public:
  // Creates or opens the file for writing.
  explicit SqliteWriter(const std::string& path);
  // Runs one or more statements without results.
  void Exec(std::string_view sql);
  SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(db_.get(), sql); }
  SqliteBatchInsert PrepareBatch(std::string_view table, std::string_view columns, int columnCount,
                                 int rowsPerStatement);
  // Closes the file, reporting a failure to flush it (the destructor swallows it).
  void Close();

 private:
  nrw::sqlite::DatabaseHandle db_;
};

}  // namespace payroll
