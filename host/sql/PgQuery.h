// A streaming PostgreSQL result: a server-side cursor read a batch of rows at a time, so
// only one batch is ever held here, and several results can be open at once on one
// connection (the report reads one statement while it runs others).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/ForwardOnlyQuery.h"
#include "sql/PgSession.h"

namespace nrw::pg {

class PgQuery final : public ForwardOnlyQuery {
 public:
  // Rows fetched per round trip.
  static constexpr int kFetchRows = 2000;

  // Declares a cursor for the bound statement in `session` and fetches its first batch.
  // `statementStart` is quoted in the messages of errors raised while fetching.
  PgQuery(std::shared_ptr<PgSession> session, const PgStatement& statement,
          std::string statementStart);
  ~PgQuery() override;
  PgQuery(const PgQuery&) = delete;
  PgQuery& operator=(const PgQuery&) = delete;

  // How the host reads each column, from its server type.
  enum class ColumnKind { Integer, Boolean, Float, Numeric, Date, Timestamp, Text };

 private:
  bool Step() override;
  bool CellIsNull(int index) const override;
  int64_t CellAsInteger(int index) const override;
  double CellAsFloat(int index) const override;
  std::string CellAsString(int index) const override;
  TDateTime CellAsDateTime(int index) const override;
  Variant CellAsVariant(int index) const override;
  // Fetches the next batch; false when it is empty.
  bool Fetch();
  std::string_view Text(int index) const;

  std::shared_ptr<PgSession> session_;
  std::string cursor_;
  std::string fetch_;
  std::string statementStart_;
  bool open_ = false;
  ResultHandle batch_;
  int row_ = 0, rows_ = 0;
  bool last_ = false;  // the batch held is the cursor's last
  std::vector<ColumnKind> kinds_;
};

}  // namespace nrw::pg
