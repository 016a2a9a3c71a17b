// The PostgreSQL connection: checking and opening the connection string, the session's
// settings, statements bound and streamed, their plans, the run's read transaction.
#include "sql/PgConnection.h"

#include <libpq-fe.h>

#include <cctype>

#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "sql/PgLiterals.h"
#include "sql/PgQuery.h"
#include "sql/StatementStart.h"

namespace nrw {
namespace pg {
namespace {

struct FreeOptions {
  void operator()(PQconninfoOption* options) const noexcept { PQconninfoFree(options); }
};

// What the report's values and texts need of the session, whatever the server's defaults:
// ISO dates, UTC, standard strings, shortest exact floats; no write even outside the run's
// transaction; and plans for whole results, as without a cursor. A statement timeout set
// for the role or database stays in force unless --statement-timeout replaces it.
std::string SessionSettings(const PostgresOptions& options) {
  std::string settings =
      "SET DateStyle = 'ISO, YMD'; SET TimeZone = 'UTC'; SET IntervalStyle = 'postgres'; "
      "SET standard_conforming_strings = on; SET extra_float_digits = 1; "
      "SET default_transaction_read_only = on; SET cursor_tuple_fraction = 1.0";
  if (options.statementTimeoutMs > 0)
    settings += "; SET statement_timeout = " + std::to_string(options.statementTimeoutMs);
  return settings;
}

// The statement with its ":name" values as "$n"; libpq would end its text at a NUL, and
// what follows would be dropped without a word.
PgStatement BoundStatement(const std::string& sql,
                           const std::vector<std::pair<std::string, Variant>>& params) {
  if (sql.find('\0') != std::string::npos)
    throw EDatabaseError::Refused(EDatabaseError::Engine::Postgres,
                                  Tr("The statement contains a NUL character"),
                                  StatementStart(sql));
  return BindNamedParameters(sql, params);
}

}  // namespace

PgConnection::PgConnection(const std::string& conninfo, const PostgresOptions& options,
                           std::shared_ptr<StopToken> stop)
    : Connection(std::move(stop)), conninfo_(conninfo), options_(options) {
  CheckPostgresConnectionString(conninfo);
  if (options.statementTimeoutMs < 0)
    throw Exception(Tr("The statement timeout cannot be negative"));
  session_ = std::make_shared<PgSession>(conninfo, Stop());
  session_->ApplySettings(SessionSettings(options));
}

PgConnection::~PgConnection() = default;

std::string PgConnection::DateLiteral(TDateTime value) const {
  return pg::DateLiteral(value);
}

std::string PgConnection::DateTimeLiteral(TDateTime value) const {
  return pg::DateTimeLiteral(value);
}

std::string PgConnection::TextLiteral(std::string_view value) const {
  return pg::TextLiteral(value);
}

TnQueryPtr PgConnection::ExecuteStatement(
    const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) {
  const PgStatement statement = BoundStatement(sql, params);
  return std::make_unique<PgQuery>(session_, statement, StatementStart(sql));
}

std::vector<std::string> PgConnection::PlanStatement(
    const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) {
  // Sent as it is, without a cursor (which cannot hold an EXPLAIN), with the values bound as
  // a run binds them, so that the server plans it for those values; one row a line.
  const PgStatement statement = BoundStatement(sql, params);
  const ResultHandle plan =
      session_->ExecBound("EXPLAIN " + statement.text, statement, StatementStart(sql));
  std::vector<std::string> lines;
  const int rows = PQntuples(plan.get());
  lines.reserve(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row)
    lines.emplace_back(PQgetvalue(plan.get(), row, 0), PQgetlength(plan.get(), row, 0));
  return lines;
}

void PgConnection::BeginReadTransaction() {
  session_->BeginRead();
}

void PgConnection::EndReadTransaction() {
  session_->EndRead();
}

std::vector<std::unique_ptr<Connection>> PgConnection::BeginSharedRead(
    int readers, const std::shared_ptr<StopToken>& readerStop) {
  BeginReadTransaction();
  // The read connections only speed the run up: without an exported snapshot the run reads
  // alone, and when the server takes fewer sessions than asked, the run uses those it took.
  std::string snapshot;
  try {
    snapshot = session_->ExportSnapshot();
  } catch (const Exception&) {
    // The failed statement aborted the run's transaction: begin it again.
    session_->AbandonRead();
    Stop()->ThrowIfRequested();
    BeginReadTransaction();
    return {};
  }
  std::vector<std::unique_ptr<Connection>> opened;
  opened.reserve(readers);
  try {
    for (int i = 0; i < readers; ++i) {
      auto reader = std::make_unique<PgConnection>(conninfo_, options_, readerStop);
      reader->session_->BeginReadOn(snapshot);
      opened.push_back(std::move(reader));
    }
  } catch (const Exception&) {
    // A stop asked for meanwhile is the run's end, not a reason to read with fewer.
    if (Stop()->Requested()) {
      opened.clear();
      session_->AbandonRead();
      Stop()->ThrowIfRequested();
    }
  }
  return opened;
}

StatementTrace PgConnection::TraceStatement(
    const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) const {
  try {
    return TraceOf(BindNamedParameters(sql, params));
  } catch (const EDatabaseError&) {
    // Parameters and values that do not match are refused when the statement runs; the
    // trace shows what was asked for.
    return Connection::TraceStatement(sql, params);
  }
}

}  // namespace pg

bool IsPostgresConnectionString(std::string_view text) {
  if (text.starts_with("postgresql://") || text.starts_with("postgres://"))
    return true;
  // key=value form: a keyword of letters and '_' then '=' (a file name may hold '=' too,
  // but not right after a bare word at its start).
  size_t i = 0;
  while (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_'))
    ++i;
  size_t j = i;
  while (j < text.size() && text[j] == ' ')
    ++j;
  return i > 0 && j < text.size() && text[j] == '=';
}

void CheckPostgresConnectionString(const std::string& conninfo) {
  char* error = nullptr;
  std::unique_ptr<PQconninfoOption, pg::FreeOptions> options(
      PQconninfoParse(conninfo.c_str(), &error));
  if (!options) {
    std::string reason = error ? error : Tr("out of memory");
    PQfreemem(error);
    while (!reason.empty() && reason.back() == '\n')
      reason.pop_back();
    // libpq's reason names the offending part, never a password's value.
    throw Exception(TrFormat("Invalid PostgreSQL connection string: {}", reason));
  }
  for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
    if (std::string_view(option->keyword) == "password" && option->val && *option->val)
      throw Exception(
          Tr("The PostgreSQL connection string holds a password; give it through PGPASSWORD, "
             "~/.pgpass or a service file instead"));
  }
}

std::unique_ptr<Connection> OpenPostgres(const std::string& conninfo,
                                         const PostgresOptions& options,
                                         std::shared_ptr<StopToken> stop) {
  return std::make_unique<pg::PgConnection>(conninfo, options, std::move(stop));
}

}  // namespace nrw
