// The PostgreSQL connection behind the connection interface: one session, read-only, in
// which every statement is streamed through a cursor and a run reads inside one
// REPEATABLE READ READ ONLY transaction. Statement texts are the caller's, with ":name"
// parameters turned into "$n".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nrw/Connection.h"
#include "nrw/Postgres.h"
#include "sql/PgSession.h"

namespace nrw::pg {

class PgConnection final : public Connection {
 public:
  PgConnection(const std::string& conninfo, const PostgresOptions& options,
               std::shared_ptr<StopToken> stop);
  ~PgConnection() override;

  std::string DateLiteral(TDateTime value) const override;
  std::string DateTimeLiteral(TDateTime value) const override;
  std::string TextLiteral(std::string_view value) const override;

  PgSession& Session() { return *session_; }

 protected:
  TnQueryPtr ExecuteStatement(const std::string& sql,
                              const std::vector<std::pair<std::string, Variant>>& params) override;
  std::vector<std::string> PlanStatement(
      const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) override;
  void BeginReadTransaction() override;
  void EndReadTransaction() override;
  // The read connections are sessions of their own, each beginning its transaction on the
  // snapshot the run's transaction exports.
  std::vector<std::unique_ptr<Connection>> BeginSharedRead(
      int readers, const std::shared_ptr<StopToken>& readerStop) override;
  StatementTrace TraceStatement(
      const std::string& sql,
      const std::vector<std::pair<std::string, Variant>>& params) const override;
  void StopTokenChanged() override { session_->SetStop(Stop()); }

 private:
  std::string conninfo_;
  PostgresOptions options_;
  std::shared_ptr<PgSession> session_;
};

}  // namespace nrw::pg
