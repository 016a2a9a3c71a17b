// The owned libpq connection and the statements a session runs through it.
#include "sql/PgSession.h"

#include <libpq-fe.h>

#include <vector>

#include "nrw/Exception.h"
#include "sql/PgLiterals.h"
#include "sql/StatementStart.h"

namespace nrw::pg {
namespace {

// libpq's messages end with a newline and may hold several lines.
std::string Trimmed(const char* text) {
  std::string message = text ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  return message;
}

std::string FirstLine(const char* text) {
  const std::string message = Trimmed(text);
  return message.substr(0, message.find('\n'));
}

}  // namespace

void FinishConnection::operator()(pg_conn* connection) const noexcept {
  PQfinish(connection);
}

void ClearResult::operator()(pg_result* result) const noexcept {
  PQclear(result);
}

void FreeCancel::operator()(pg_cancel* cancel) const noexcept {
  PQfreeCancel(cancel);
}

void CheckResult(pg_conn* connection, const pg_result* result, bool expectRows,
                 std::string_view quoted) {
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == (expectRows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK))
    return;
  std::string message = "PostgreSQL";
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  if (state && *state)
    message += std::string(" [") + state + "]";
  message += ": ";
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (PQstatus(connection) == CONNECTION_BAD) {
    // The server's own reason when it sent one (a shutdown), else libpq's first line.
    message += "the connection to the server was lost: ";
    message += primary ? Trimmed(primary) : FirstLine(PQerrorMessage(connection));
  } else if (result && PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) {
    message += Trimmed(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
      message += " (" + Trimmed(detail) + ")";
  } else if (result && *PQresultErrorMessage(result)) {
    message += Trimmed(PQresultErrorMessage(result));
  } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
    message += expectRows ? "the statement returns no rows" : "unexpected rows";
  } else {
    message += Trimmed(PQerrorMessage(connection));
  }
  throw EDatabaseError(message + "\nSQL: " + StatementStart(quoted));
}

PgSession::PgSession(const std::string& conninfo) {
  // The program's name shows in pg_stat_activity unless the connection string names one.
  const char* keywords[] = {"dbname", "fallback_application_name", "client_encoding", nullptr};
  const char* values[] = {conninfo.c_str(), "nrw", "UTF8", nullptr};
  connection_.reset(PQconnectdbParams(keywords, values, /*expand_dbname=*/1));
  if (!connection_)
    throw Exception("Cannot connect to the PostgreSQL server: out of memory");
  if (PQstatus(connection_.get()) != CONNECTION_OK)
    throw Exception("Cannot connect to the PostgreSQL server: " +
                    Trimmed(PQerrorMessage(connection_.get())));
  // The server's notices and warnings (a shutdown announced, say) would land on standard
  // error beside nrw's own message; the error that follows them says what happened.
  PQsetNoticeProcessor(
      connection_.get(), [](void*, const char*) {}, nullptr);
  // Made now: PQgetCancel is not safe where Cancel is called from.
  cancel_.reset(PQgetCancel(connection_.get()));
}

bool PgSession::Cancel() const noexcept {
  char error[256];
  return cancel_ && PQcancel(cancel_.get(), error, sizeof error) == 1;
}

ResultHandle PgSession::Exec(const std::string& sql, std::string_view quoted) {
  ResultHandle result(PQexec(connection_.get(), sql.c_str()));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  CheckResult(connection_.get(), result.get(), status == PGRES_TUPLES_OK, quoted);
  return result;
}

ResultHandle PgSession::ExecBound(const std::string& sql, const PgStatement& statement,
                                  std::string_view quoted) {
  const size_t count = statement.values.size();
  std::vector<const char*> values(count);
  std::vector<Oid> types(count);
  for (size_t i = 0; i < count; ++i) {
    values[i] = statement.nulls[i] ? nullptr : statement.values[i].c_str();
    types[i] = statement.types[i];
  }
  ResultHandle result(PQexecParams(connection_.get(), sql.c_str(), static_cast<int>(count),
                                   types.data(), values.data(), nullptr, nullptr, 0));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  CheckResult(connection_.get(), result.get(), status == PGRES_TUPLES_OK, quoted);
  return result;
}

std::string PgSession::NextCursorName() {
  return "nrw_cursor_" + std::to_string(++cursorNumber_);
}

void PgSession::CursorOpened() {
  if (!inRead_ && !inCursorTransaction_) {
    Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    inCursorTransaction_ = true;
  }
  ++openCursors_;
}

void PgSession::CursorClosed() noexcept {
  if (--openCursors_ > 0 || !inCursorTransaction_)
    return;
  inCursorTransaction_ = false;
  // Nothing was written; ending the transaction either way only releases its snapshot.
  PQclear(PQexec(connection_.get(), "ROLLBACK"));
}

void PgSession::BeginRead() {
  if (inRead_)
    throw Exception("A read transaction is already open");
  if (inCursorTransaction_)
    throw Exception("A read transaction cannot begin while a result is open");
  // Repeatable read: one snapshot from the first statement to the last. Read only: the
  // server refuses any write, and a hot standby accepts the transaction.
  Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  inRead_ = true;
  // The snapshot is taken at the first statement, not at BEGIN: take it now, so that it
  // is the state at the start of the run.
  Exec("SELECT 1");
}

std::string PgSession::ExportSnapshot() {
  const ResultHandle result = Exec("SELECT pg_export_snapshot()");
  if (PQntuples(result.get()) != 1 || PQgetisnull(result.get(), 0, 0))
    throw EDatabaseError("PostgreSQL: no snapshot was exported\nSQL: SELECT pg_export_snapshot()");
  return PQgetvalue(result.get(), 0, 0);
}

void PgSession::BeginReadOn(std::string_view snapshot) {
  if (inRead_ || inCursorTransaction_)
    throw Exception("A read transaction is already open");
  // SET TRANSACTION SNAPSHOT must come before the transaction's first read.
  Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET TRANSACTION SNAPSHOT " +
       TextLiteral(snapshot));
  inRead_ = true;
}

void PgSession::AbandonRead() noexcept {
  if (!inRead_)
    return;
  inRead_ = false;
  PQclear(PQexec(connection_.get(), "ROLLBACK"));
}

void PgSession::EndRead() {
  if (!inRead_)
    return;
  inRead_ = false;
  // COMMIT of a transaction that a failed statement aborted answers ROLLBACK without an
  // error; the run must not end as if every statement had been answered.
  if (PQtransactionStatus(connection_.get()) == PQTRANS_INERROR) {
    PQclear(PQexec(connection_.get(), "ROLLBACK"));
    throw EDatabaseError(
        "PostgreSQL: the read transaction was aborted by a failed statement\nSQL: COMMIT");
  }
  Exec("COMMIT");
}

}  // namespace nrw::pg
