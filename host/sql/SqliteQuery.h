// A streaming SQLite result: one prepared statement stepped row by row; only the current
// row is held, by SQLite itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/ForwardOnlyQuery.h"
#include "nrw/StopToken.h"
#include "sql/SqliteHandles.h"

namespace nrw::sqlite {

class SqliteQuery final : public ForwardOnlyQuery {
 public:
  // Takes a prepared, bound statement and steps to its first row. `statementStart` is
  // quoted in the messages of errors raised while stepping; a step that `stop` ended
  // raises EInterrupted.
  SqliteQuery(StatementHandle statement, std::string statementStart,
              std::shared_ptr<const StopToken> stop);

 private:
  bool Step() override;
  bool CellIsNull(int index) const override;
  int64_t CellAsInteger(int index) const override;
  double CellAsFloat(int index) const override;
  std::string CellAsString(int index) const override;
  TDateTime CellAsDateTime(int index) const override;
  Variant CellAsVariant(int index) const override;
  std::string_view Text(int index) const;
  int Type(int index) const;

  StatementHandle statement_;
  std::string statementStart_;
  std::shared_ptr<const StopToken> stop_;
};

}  // namespace nrw::sqlite
