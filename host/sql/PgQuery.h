// A streaming PostgreSQL result: a server-side cursor read a batch of rows at a time, so
// only one batch is ever held here, and several results can be open at once on one
// connection (the report reads one statement while it runs others).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nrw/Connection.h"
#include "sql/PgSession.h"

namespace nrw::pg {

class PgQuery final : public TnQuery {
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

  // How the host reads each column, from its server type.
  enum class ColumnKind { Integer, Boolean, Float, Numeric, Date, Timestamp, Text };

 private:
  void Fetch();
  void CheckRead(int index) const;
  std::string_view Text(int index) const;

  std::shared_ptr<PgSession> session_;
  std::string cursor_;
  std::string fetch_;
  std::string statementStart_;
  bool open_ = false;
  ResultHandle batch_;
  int row_ = 0, rows_ = 0;
  bool last_ = false;  // the batch held is the cursor's last
  std::vector<std::string> names_;
  std::vector<ColumnKind> kinds_;
  bool eof_ = false;
  bool moved_ = false;
};

}  // namespace nrw::pg
