// The owned libpq connection and the statements a session runs through it. libpq is used
// in its asynchronous form (PQconnectPoll, PQsendQuery, nonblocking output) so that every
// wait is a poll(2) on the server's socket beside the stop token's descriptors.
#include "sql/PgSession.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>  // std::max
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "data/SqlLiterals.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "sql/StatementStart.h"

namespace nrw::pg {
namespace {

using Clock = std::chrono::steady_clock;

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

bool EndsTheSession(std::string_view state) {
  // Connection exceptions, and the server shutting down or ending an idle session.
  return state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03" ||
         state == "57P05" || state == "25P03";
}

// Milliseconds until `deadline`, at least 0; -1 (no limit) without one.
int TimeoutUntil(const std::optional<Clock::time_point>& deadline) {
  if (!deadline)
    return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits until the socket is ready for `events`, the stop token flips (when `watchStop`) or
// the deadline passes. The stop token's descriptors stay readable once it flipped.
void PollServer(int socket, short events, const StopToken& stop, bool watchStop,
                const std::optional<Clock::time_point>& deadline) {
  std::vector<pollfd> waits{{socket, events, 0}};
  if (watchStop) {
    for (const int descriptor : stop.Descriptors())
      waits.push_back({descriptor, POLLIN, 0});
  }
  while (::poll(waits.data(), waits.size(), TimeoutUntil(deadline)) < 0 && errno == EINTR) {
    if (watchStop && stop.Requested())
      return;
  }
}

}  // namespace

void FinishConnection::operator()(pg_conn* connection) const noexcept {
  PQfinish(connection);
}

void ClearResult::operator()(pg_result* result) const noexcept {
  PQclear(result);
}

PgSession::PgSession(const std::string& conninfo, std::shared_ptr<const StopToken> stop)
    : stop_(std::move(stop)) {
  Connect(conninfo);
}

PgSession::~PgSession() = default;

void PgSession::Connect(const std::string& conninfo) {
  // What comes before "dbname" is a default the connection string may replace; what comes
  // after it holds whatever the string says. The program's name shows in pg_stat_activity
  // unless the string names one.
  const char* keywords[] = {"connect_timeout",  "keepalives",
                            "keepalives_idle",  "keepalives_interval",
                            "keepalives_count", "tcp_user_timeout",
                            "dbname",           "fallback_application_name",
                            "client_encoding",  nullptr};
  const char* values[] = {ConnectDefaults::kConnectTimeoutSeconds,
                          "1",
                          ConnectDefaults::kKeepalivesIdleSeconds,
                          ConnectDefaults::kKeepalivesIntervalSeconds,
                          ConnectDefaults::kKeepalivesCount,
                          ConnectDefaults::kTcpUserTimeoutMs,
                          conninfo.c_str(),
                          "nrw",
                          "UTF8",
                          nullptr};
  stop_->ThrowIfRequested();
  connection_.reset(PQconnectStartParams(keywords, values, /*expand_dbname=*/1));
  if (!connection_)
    throw Exception(TrFormat("Cannot connect to the PostgreSQL server: {}", Tr("out of memory")));
  // connect_timeout as libpq's own blocking connect reads it: whole seconds, 0 or none for
  // no limit, and at least 2 (a shorter limit could end an attempt that was about to work).
  std::optional<Clock::time_point> deadline;
  if (PQconninfoOption* options = PQconninfo(connection_.get())) {
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
      if (std::string_view(option->keyword) == "connect_timeout" && option->val) {
        const int seconds = std::atoi(option->val);
        if (seconds > 0)
          deadline = Clock::now() + std::chrono::seconds(std::max(seconds, 2));
      }
    }
    PQconninfoFree(options);
  }
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK) {
    if (state == PGRES_POLLING_FAILED || PQstatus(connection_.get()) == CONNECTION_BAD)
      throw Exception(TrFormat("Cannot connect to the PostgreSQL server: {}",
                               Trimmed(PQerrorMessage(connection_.get()))));
    PollServer(PQsocket(connection_.get()), state == PGRES_POLLING_READING ? POLLIN : POLLOUT,
               *stop_, true, deadline);
    stop_->ThrowIfRequested();
    if (deadline && Clock::now() >= *deadline)
      throw Exception(TrFormat("Cannot connect to the PostgreSQL server: {}",
                               Tr("no answer within the connection timeout")));
    state = PQconnectPoll(connection_.get());
  }
  // Statements are sent without blocking, so a server that stops reading cannot hold the
  // run inside a write.
  PQsetnonblocking(connection_.get(), 1);
  // The server's notices and warnings (a shutdown announced, say) would land on standard
  // error beside nrw's own message; the error that follows them says what happened.
  PQsetNoticeProcessor(
      connection_.get(), [](void*, const char*) {}, nullptr);
  // Made now: the cancel request is sent from another thread, where the connection itself
  // is not to be touched.
  cancel_.reset(PQgetCancel(connection_.get()), PQfreeCancel);
}

void PgSession::ApplySettings(const std::string& settings) {
  Exec(settings);
  const ResultHandle timeout = Exec("SHOW statement_timeout");
  timeoutInForce_ =
      PQntuples(timeout.get()) == 1 && std::string_view(PQgetvalue(timeout.get(), 0, 0)) != "0";
}

void PgSession::SendCancel() noexcept {
  cancelSent_ = true;
  if (!cancel_)
    return;
  // PQcancel waits for the server on a connection of its own, without a time limit: a hung
  // server would hold whoever called it. The thread owns what it uses; the run waits for
  // the statement's answer, not for the thread.
  try {
    std::thread([cancel = cancel_] {
      char error[256];
      PQcancel(cancel.get(), error, sizeof error);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to send it: the statement then ends at the grace's end.
  }
}

ResultHandle PgSession::Await() {
  pg_conn* connection = connection_.get();
  // A stop asked for before the statement was sent (closing up after a stopped run) sends
  // no cancel: only the grace bounds the wait.
  std::optional<Clock::time_point> deadline;
  if (stop_->Requested())
    deadline = Clock::now() + kStopGrace;
  cancelSent_ = false;
  ResultHandle last;
  while (true) {
    const int flushed = PQflush(connection);  // 1: more to send; -1: the write failed
    PQconsumeInput(connection);
    while (!PQisBusy(connection)) {
      ResultHandle next(PQgetResult(connection));
      if (!next)
        return last;
      last = std::move(next);
    }
    if (!deadline && stop_->Requested()) {
      SendCancel();
      deadline = Clock::now() + kStopGrace;
    }
    if (deadline && Clock::now() >= *deadline) {
      givenUp_ = true;
      return nullptr;
    }
    PollServer(PQsocket(connection), flushed == 1 ? POLLIN | POLLOUT : POLLIN, *stop_, !deadline,
               deadline);
  }
}

ResultHandle PgSession::Finish(bool sent, std::string_view quoted) {
  if (!sent)
    Check(nullptr, false, quoted);
  ResultHandle result = Await();
  if (!result) {
    // Given up: the stop is what ended the statement.
    stop_->ThrowIfRequested();
    Check(nullptr, false, quoted);
  }
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
    stop_->ThrowIfRequested();
  Check(result.get(), status == PGRES_TUPLES_OK, quoted);
  return result;
}

ResultHandle PgSession::Exec(const std::string& sql, std::string_view quoted) {
  stop_->ThrowIfRequested();
  if (givenUp_)
    Check(nullptr, false, quoted);
  return Finish(PQsendQuery(connection_.get(), sql.c_str()) == 1, quoted);
}

ResultHandle PgSession::ExecBound(const std::string& sql, const PgStatement& statement,
                                  std::string_view quoted) {
  stop_->ThrowIfRequested();
  if (givenUp_)
    Check(nullptr, false, quoted);
  const size_t count = statement.values.size();
  std::vector<const char*> values(count);
  std::vector<Oid> types(count);
  for (size_t i = 0; i < count; ++i) {
    values[i] = statement.nulls[i] ? nullptr : statement.values[i].c_str();
    types[i] = statement.types[i];
  }
  const bool sent = PQsendQueryParams(connection_.get(), sql.c_str(), static_cast<int>(count),
                                      types.data(), values.data(), nullptr, nullptr, 0) == 1;
  return Finish(sent, quoted);
}

void PgSession::ExecQuietly(const std::string& sql) noexcept {
  if (givenUp_ || PQstatus(connection_.get()) != CONNECTION_OK)
    return;
  if (PQsendQuery(connection_.get(), sql.c_str()) == 1)
    (void)Await();
}

void PgSession::Check(const pg_result* result, bool expectRows, std::string_view quoted) const {
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (result && status == (expectRows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK))
    return;
  pg_conn* connection = connection_.get();
  EDatabaseError::Parts parts;
  parts.engine = EDatabaseError::Engine::Postgres;
  parts.statement = StatementStart(quoted);
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  if (state)
    parts.sqlState = state;
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (givenUp_) {
    parts.kind = EDatabaseError::Kind::ConnectionLost;
    parts.message = Tr("the server did not answer after the statement was cancelled");
  } else if (PQstatus(connection) == CONNECTION_BAD) {
    // The server's own reason when it sent one (a shutdown), else libpq's first line.
    parts.kind = EDatabaseError::Kind::ConnectionLost;
    parts.message = TrFormat("the connection to the server was lost: {}",
                             primary ? Trimmed(primary) : FirstLine(PQerrorMessage(connection)));
  } else if (primary) {
    parts.message = Trimmed(primary);
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
      parts.detail = Trimmed(detail);
    if (EndsTheSession(parts.sqlState))
      parts.kind = EDatabaseError::Kind::ConnectionLost;
    else if (parts.sqlState == "57014")
      parts.kind = timeoutInForce_ && !cancelSent_ ? EDatabaseError::Kind::TimedOut
                                                   : EDatabaseError::Kind::Cancelled;
    else if (parts.sqlState == "55P03")
      parts.kind = EDatabaseError::Kind::TimedOut;
  } else if (result && *PQresultErrorMessage(result)) {
    parts.message = Trimmed(PQresultErrorMessage(result));
  } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
    parts.message = expectRows ? Tr("the statement returns no rows") : Tr("unexpected rows");
  } else {
    parts.message = Trimmed(PQerrorMessage(connection));
  }
  throw EDatabaseError(std::move(parts));
}

std::string PgSession::NextCursorName() {
  return "nrw_cursor_" + std::to_string(++cursorNumber_);
}

bool PgSession::InTransaction() const {
  return !givenUp_ && PQtransactionStatus(connection_.get()) == PQTRANS_INTRANS;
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
  ExecQuietly("ROLLBACK");
}

void PgSession::BeginRead() {
  if (inRead_)
    throw Exception(Tr("A read transaction is already open"));
  if (inCursorTransaction_)
    throw Exception(Tr("A read transaction cannot begin while a result is open"));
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
    throw EDatabaseError::Refused(EDatabaseError::Engine::Postgres, Tr("no snapshot was exported"),
                                  "SELECT pg_export_snapshot()");
  return PQgetvalue(result.get(), 0, 0);
}

void PgSession::BeginReadOn(std::string_view snapshot) {
  if (inRead_ || inCursorTransaction_)
    throw Exception(Tr("A read transaction is already open"));
  // SET TRANSACTION SNAPSHOT must come before the transaction's first read.
  Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET TRANSACTION SNAPSHOT " +
       sql::TextLiteral(snapshot));
  inRead_ = true;
}

void PgSession::AbandonRead() noexcept {
  if (!inRead_)
    return;
  inRead_ = false;
  ExecQuietly("ROLLBACK");
}

void PgSession::EndRead() {
  if (!inRead_)
    return;
  inRead_ = false;
  // COMMIT of a transaction that a failed statement aborted answers ROLLBACK without an
  // error; the run must not end as if every statement had been answered. A stopped run's
  // transaction is only released.
  if (stop_->Requested() || PQtransactionStatus(connection_.get()) == PQTRANS_INERROR) {
    ExecQuietly("ROLLBACK");
    stop_->ThrowIfRequested();
    throw EDatabaseError::Refused(EDatabaseError::Engine::Postgres,
                                  Tr("the read transaction was aborted by a failed statement"),
                                  "COMMIT");
  }
  Exec("COMMIT");
}

}  // namespace nrw::pg
