// A streaming SQLite result: one prepared statement stepped row by row; only the current
// row is held, by SQLite itself.
#pragma once

#include <string>
#include <vector>

#include "nrw/Connection.h"
#include "sql/SqliteHandles.h"

namespace nrw::sqlite {

class SqliteQuery final : public TnQuery {
 public:
  // Takes a prepared, bound statement and steps to its first row. `statementStart` is
  // quoted in the messages of errors raised while stepping.
  SqliteQuery(StatementHandle statement, std::string statementStart);

  bool Eof() const override { return eof_; }
  void Next() override;
  void First() override;

  int FieldCount() const override { return static_cast<int>(names_.size()); }
  const std::string& FieldName(int index) const override;

  bool IsNull(int index) const override;
  int64_t AsInteger(int index) const override;
  double AsFloat(int index) const override;
  std::string AsString(int index) const override;
  TDateTime AsDateTime(int index) const override;
  Variant AsVariant(int index) const override;

 private:
  void Step();
  // Raises unless a row is current and `index` names a column.
  void CheckRead(int index) const;
  std::string_view Text(int index) const;

  StatementHandle statement_;
  std::string statementStart_;
  std::vector<std::string> names_;
  bool eof_ = false;
  bool moved_ = false;
};

}  // namespace nrw::sqlite
