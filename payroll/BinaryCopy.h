// Rows in PostgreSQL's binary COPY format: a buffer that starts with the format's header,
// takes rows of the demo generator's values one after another, each value written as its
// column's server type expects it (int4, text, date, numeric), and ends with the trailer.
// One buffer is one complete COPY ... FROM STDIN (FORMAT binary) of one table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "nrw/Exception.h"
#include "payroll/SqliteWriter.h"

namespace payroll {

// The server types the demo tables' columns have.
enum class CopyType { kInteger, kText, kDate, kNumeric };

// The server type of a pg_type oid (INTEGER, VARCHAR or TEXT, DATE, NUMERIC); raises
// nrw::Exception naming `column` for any other.
CopyType CopyTypeOfOid(unsigned oid, const std::string& column);

class BinaryCopy {
 public:
  explicit BinaryCopy(std::vector<CopyType> columns);

  // Appends one row; raises nrw::Exception when a value does not fit its column (a count
  // of values other than the columns', a date that is not YYYY-MM-DD, an integer beyond
  // int4). Money and hours are written with their two decimals.
  void Add(std::span<const SqlValue> row);

  size_t RowCount() const { return rows_; }
  size_t Bytes() const { return data_.size(); }
  // The trailer is added and the buffer handed over; the object starts a new one.
  std::string Take();

 private:
  void Start();
  void Value(CopyType type, const SqlValue& value);

  std::vector<CopyType> columns_;
  std::string data_;
  size_t rows_ = 0;
};

}  // namespace payroll
