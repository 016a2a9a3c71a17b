// The loader's sessions on libpq's asynchronous calls: a statement is sent, then the
// socket is polled in short slices until its results are in, with a look at the stop
// between slices. A stop sends the server a cancel request, so that the statement ends
// there too, and raises; the connection is closed when the session goes.
#include "payroll/LoadSession.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <vector>

#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "nrw/Postgres.h"
#include "sql/StatementStart.h"

namespace payroll {
namespace {

// A session carries one statement at a time: Send queues it, Flush pushes it out, and NextResult
// or LastResult reads the answers until libpq has no more, which must happen before the next Send.
// Whatever has to wait goes through Wait, the one place that polls and that weighs the stop or the
// deadline. Having a deadline_ is what switches a session from obeying the stop to ignoring it.
// Errors leave through Fail, for what libpq says of the connection, or FailWith, for what the
// server says in a result.
constexpr int kPollSliceMs = 50;

// libpq ends its messages with a line break, and its error fields may be null; null becomes an
// empty text.
std::string Trimmed(const char* text) {
  std::string message = text ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  return message;
}

}  // namespace

ELoadAbandoned::ELoadAbandoned() : nrw::Exception(nrw::Tr("the load was given up")) {}

bool LoadStop::Requested() const noexcept {
  return abandoned_.load() || (token_ != nullptr && token_->Requested());
}

// The run's own stop is tested first, so a load that is both interrupted and abandoned reports the
// interruption.
void LoadStop::ThrowIfRequested() const {
  if (token_ != nullptr)
    token_->ThrowIfRequested();
  if (abandoned_.load())
    throw ELoadAbandoned();
}

// Abandon makes no descriptor readable, so a failure elsewhere is noticed only when a poll slice
// ends.
std::vector<int> LoadStop::Descriptors() const {
  return token_ != nullptr ? token_->Descriptors() : std::vector<int>{};
}

// A connection that failed still has to be freed. When the constructor throws, the destructor of
// LoadSession does not run, but connection_ does get destroyed and comes here.
void LoadSession::Finish::operator()(pg_conn* connection) const noexcept {
  PQfinish(connection);
}

void LoadSession::Clear::operator()(pg_result* result) const noexcept {
  PQclear(result);
}

LoadSession::LoadSession(const std::string& conninfo, const LoadStop& stop,
                         std::optional<std::chrono::milliseconds> ignoreStop)
    : stop_(stop) {
  // Set before connecting, so that the limit covers the connection attempt too.
  if (ignoreStop)
    deadline_ = std::chrono::steady_clock::now() + *ignoreStop;
  nrw::CheckPostgresConnectionString(conninfo);
  // The last argument of PQconnectStartParams, 1, has dbname read as a whole connection string.
  // client_encoding comes after it and so overrides an encoding given there, while the fallback
  // application name counts only if the string has none.
  const char* keywords[] = {"dbname", "fallback_application_name", "client_encoding", nullptr};
  const char* values[] = {conninfo.c_str(), "nrw demo-db", "UTF8", nullptr};
  connection_.reset(PQconnectStartParams(keywords, values, 1));
  if (!connection_ || PQstatus(connection_.get()) == CONNECTION_BAD)
    throw nrw::Exception(nrw::TrFormat("cannot connect to the PostgreSQL server: {}",
                                       Trimmed(PQerrorMessage(connection_.get()))));
  // libpq asks that the first wait be for writing, as if PQconnectPoll had already said so.
  for (PostgresPollingStatusType state = PGRES_POLLING_WRITING; state != PGRES_POLLING_OK;) {
    if (state == PGRES_POLLING_FAILED)
      throw nrw::Exception(nrw::TrFormat("cannot connect to the PostgreSQL server: {}",
                                         Trimmed(PQerrorMessage(connection_.get()))));
    // Before the connection is up there is nothing to cancel: a stop just closes it.
    Wait(state == PGRES_POLLING_WRITING, "");
    state = PQconnectPoll(connection_.get());
  }
  // From here on, sending returns instead of blocking when the socket is full, which Flush and
  // Copy depend on.
  if (PQsetnonblocking(connection_.get(), 1) != 0)
    Fail("");
}

LoadSession::~LoadSession() {
  // A statement still running (the load stopped or failed meanwhile) ends on the server
  // before the connection does.
  if (connection_ && PQtransactionStatus(connection_.get()) == PQTRANS_ACTIVE)
    Cancel();
}

void LoadSession::Exec(const std::string& sql) {
  Send(sql);
  LastResult(sql, PGRES_COMMAND_OK);
}

std::vector<std::vector<std::string>> LoadSession::Query(const std::string& sql) {
  Send(sql);
  const Result result = LastResult(sql, PGRES_TUPLES_OK);
  std::vector<std::vector<std::string>> rows(static_cast<size_t>(PQntuples(result.get())));
  for (size_t row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < PQnfields(result.get()); ++column)
      rows[row].emplace_back(PQgetvalue(result.get(), static_cast<int>(row), column));
  }
  return rows;
}

void LoadSession::Copy(const std::string& sql, std::string_view data) {
  Send(sql);
  {
    // The block frees this result before any data goes out. A refused COPY, for instance for an
    // unknown table, ends here.
    const Result started = NextResult(sql);
    if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN)
      FailWith(started.get(), sql);
  }
  while (!data.empty()) {
    // Pieces are at most 256 KiB, so the size fits an int: 600000 bytes go as 262144, 262144 and
    // 75712.
    const size_t piece = std::min<size_t>(data.size(), size_t{1} << 18);
    // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage): the size goes with it
    const int sent = PQputCopyData(connection_.get(), data.data(), static_cast<int>(piece));
    if (sent < 0)
      Fail(sql);
    // Zero means that nothing of the piece was queued, so `data` is not advanced and the same
    // piece is offered again.
    if (sent == 0) {
      // No room in libpq's buffer: wait until the socket takes more.
      Flush(sql);
      continue;
    }
    data.remove_prefix(piece);
  }
  while (true) {
    const int ended = PQputCopyEnd(connection_.get(), nullptr);
    if (ended < 0)
      Fail(sql);
    if (ended == 1)
      break;
    Flush(sql);
  }
  Flush(sql);
  // The server reports a bad row only as the result of the whole COPY, so this read is what tells
  // whether the data was accepted.
  LastResult(sql, PGRES_COMMAND_OK);
}

void LoadSession::IgnoreStopFor(std::chrono::milliseconds limit) {
  // Set before the loop, whose waits would otherwise raise for the very stop being cleaned up
  // after.
  deadline_ = std::chrono::steady_clock::now() + limit;
  // A statement the stop left running: its end (the cancel's error) is read and dropped.
  while (connection_ && PQstatus(connection_.get()) == CONNECTION_OK &&
         PQtransactionStatus(connection_.get()) == PQTRANS_ACTIVE) {
    const Result result = NextResult("");
    if (!result)
      break;
    // libpq would return this same state again and again until the COPY is ended. Ending it with a
    // message makes the server fail it, so none of its rows are kept.
    if (PQresultStatus(result.get()) == PGRES_COPY_IN) {
      PQputCopyEnd(connection_.get(), "the load stopped");
      Flush("");
    }
  }
}

// Only a statement under way or a bad connection is refused: an open or failed transaction passes,
// and InTransaction tells whether there is one to end.
bool LoadSession::Usable() const {
  return connection_ && PQstatus(connection_.get()) == CONNECTION_OK &&
         PQtransactionStatus(connection_.get()) != PQTRANS_ACTIVE;
}

// A failed transaction counts as well, since it stays open on the server until it is rolled back.
bool LoadSession::InTransaction() const {
  const PGTransactionStatusType status = PQtransactionStatus(connection_.get());
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void LoadSession::Send(const std::string& sql) {
  if (!deadline_)
    stop_.ThrowIfRequested();
  if (PQsendQuery(connection_.get(), sql.c_str()) != 1)
    Fail(sql);
  Flush(sql);
}

void LoadSession::Flush(const std::string& sql) {
  while (true) {
    const int rc = PQflush(connection_.get());
    if (rc < 0)
      Fail(sql);
    if (rc == 0)
      return;
    // The server may answer (an error) before it takes everything: what it sent is read
    // so that the socket can take more.
    if (Wait(true, sql) & POLLIN) {
      if (PQconsumeInput(connection_.get()) != 1)
        Fail(sql);
    }
  }
}

LoadSession::Result LoadSession::NextResult(const std::string& sql) {
  while (true) {
    // Input is taken in before asking whether libpq is busy, so PQgetResult is called only when it
    // cannot block.
    if (PQconsumeInput(connection_.get()) != 1)
      Fail(sql);
    if (PQisBusy(connection_.get()) == 0)
      return Result(PQgetResult(connection_.get()));
    Wait(false, sql);
  }
}

LoadSession::Result LoadSession::LastResult(const std::string& sql, int expected) {
  // Several statements in one text give one result each: the first error is the one.
  Result last, error;
  // Reading goes on after an error up to the null result, which leaves the session ready for
  // another statement.
  while (Result result = NextResult(sql)) {
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) {
      if (!error)
        error = std::move(result);
    } else {
      last = std::move(result);
    }
  }
  if (error)
    FailWith(error.get(), sql);
  // Only the last result is compared with `expected`: a SELECT given to Exec ends in
  // PGRES_TUPLES_OK and raises.
  if (!last || PQresultStatus(last.get()) != static_cast<ExecStatusType>(expected))
    FailWith(last.get(), sql);
  return last;
}

int LoadSession::Wait(bool forWriting, const std::string& sql) {
  // The socket is asked for at each call because it can change while connecting. It stays first in
  // the list, as the code below looks at front().
  std::vector<pollfd> watched{
      {PQsocket(connection_.get()), static_cast<short>(POLLIN | (forWriting ? POLLOUT : 0)), 0}};
  // With a deadline the stop's descriptors are left out: once readable, they would make each poll
  // return at once and the loop spin.
  if (!deadline_) {
    for (const int descriptor : stop_.Descriptors())
      watched.push_back({descriptor, POLLIN, 0});
  }
  while (true) {
    if (deadline_) {
      if (std::chrono::steady_clock::now() >= *deadline_) {
        Cancel();
        throw nrw::Exception(nrw::TrFormat("the PostgreSQL server did not answer in time: {}",
                                           nrw::StatementStart(sql)));
      }
    } else if (stop_.Requested()) {
      if (!sql.empty())
        Cancel();
      stop_.ThrowIfRequested();
    }
    const int ready = ::poll(watched.data(), watched.size(), kPollSliceMs);
    // Errors and hang-ups are returned as well, and the caller's next libpq call turns them into a
    // message. If only a stop descriptor is ready, the loop goes round and finds the stop.
    if (ready > 0 && watched.front().revents != 0)
      return watched.front().revents;
    // A signal cutting the poll short is no failure; the next turn looks at the stop again.
    if (ready < 0 && errno != EINTR)
      Fail(sql);
  }
}

// The request travels on a connection of its own and its outcome is ignored. The cancelled
// statement still ends with a result that has to be read.
void LoadSession::Cancel() noexcept {
  if (PGcancel* cancel = PQgetCancel(connection_.get())) {
    char error[256];
    PQcancel(cancel, error, sizeof error);
    PQfreeCancel(cancel);
  }
}

void LoadSession::Fail(const std::string& sql) const {
  nrw::EDatabaseError::Parts parts;
  parts.engine = nrw::EDatabaseError::Engine::Postgres;
  if (PQstatus(connection_.get()) == CONNECTION_BAD)
    parts.kind = nrw::EDatabaseError::Kind::ConnectionLost;
  parts.message = Trimmed(PQerrorMessage(connection_.get()));
  parts.statement = nrw::StatementStart(sql);
  throw nrw::EDatabaseError(std::move(parts));
}

void LoadSession::FailWith(pg_result* result, const std::string& sql) const {
  if (!result)
    Fail(sql);
  nrw::EDatabaseError::Parts parts;
  parts.engine = nrw::EDatabaseError::Engine::Postgres;
  if (const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE))
    parts.sqlState = state;
  // A result that is merely of the wrong kind has no message, so the name of its status, such as
  // PGRES_TUPLES_OK, stands in.
  parts.message = Trimmed(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
  if (parts.message.empty())
    parts.message = PQresStatus(PQresultStatus(result));
  if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
    parts.detail = Trimmed(detail);
  parts.statement = nrw::StatementStart(sql);
  throw nrw::EDatabaseError(std::move(parts));
}

}  // namespace payroll
