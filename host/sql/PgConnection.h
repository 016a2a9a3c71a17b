// The PostgreSQL connection behind the connection interface: one session, read-only, in
// which every statement is streamed through a cursor and a run reads inside one
// REPEATABLE READ READ ONLY transaction. Statement texts are the caller's, with ":name"
// parameters turned into "$n".
#pragma once

#include <memory>
#include <string>

#include "nrw/Connection.h"
#include "nrw/Postgres.h"
#include "sql/PgSession.h"

namespace nrw::pg {

class PgConnection final : public Connection {
 public:
  PgConnection(const std::string& conninfo, const PostgresOptions& options);
  ~PgConnection() override;

  std::string DateLiteral(TDateTime value) const override;
  std::string DateTimeLiteral(TDateTime value) const override;
  std::string TextLiteral(std::string_view value) const override;
  // Asks the server to cancel the running statement (safe from a signal handler).
  void Interrupt() noexcept override { session_->Cancel(); }

  PgSession& Session() { return *session_; }

 protected:
  TnQueryPtr ExecuteStatement(const std::string& sql,
                              const std::vector<std::pair<std::string, Variant>>& params) override;
  void BeginReadTransaction() override;
  void EndReadTransaction() override;
  StatementTrace TraceStatement(
      const std::string& sql,
      const std::vector<std::pair<std::string, Variant>>& params) const override;

 private:
  std::shared_ptr<PgSession> session_;
};

}  // namespace nrw::pg
