// What every result shares (finding columns by name, case ignored), what every connection
// does around its database (tracing each statement, answering a repeated one inside a read
// transaction from its kept result, or from the read connection that ran it when it was
// announced), timing each for the trace, and the default connection that the data helpers
// use.
#include "nrw/Connection.h"

#include <algorithm>  // std::min
#include <chrono>

#include "data/BufferedQuery.h"
#include "data/DefaultConnectionAccess.h"
#include "data/NamedParameters.h"
#include "data/RecordingQuery.h"
#include "data/ReusedResults.h"
#include "data/StatementPool.h"
#include "data/StreamedQuery.h"
#include "data/TimedQuery.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "nrw/NameCompare.h"

namespace nrw {
namespace {

// Execute is the centre: it checks the stop token, then answers from a kept result, a read
// connection's channel or the database itself, and wraps what it returns so that times and rows
// are noted as the caller reads. BeginRead creates the kept results and, when it got read
// connections, the pool; EndRead drops both. Outside that pair each statement goes to the
// database. Helpers without a connection of their own get the thread's one first, then the
// process-wide one.
Connection* defaultConnection = nullptr;
// Starts as null in each new thread, which then falls back to defaultConnection until a
// ThreadConnectionScope is opened there.
thread_local Connection* threadConnection = nullptr;

}  // namespace

// When two columns share a name, the one further left wins.
int TnQuery::FindField(std::string_view name) const {
  const int count = FieldCount();
  for (int i = 0; i < count; ++i) {
    if (SameName(FieldName(i), name))
      return i;
  }
  return -1;
}

int TnQuery::FieldIndex(std::string_view name) const {
  const int index = FindField(name);
  if (index < 0)
    throw Exception(TrFormat("Field '{}' not found", name));
  return index;
}

bool TnQuery::Locate(const std::vector<Variant>&) {
  throw Exception(Tr("Locate needs a buffered result (use CDS)"));
}

// A null token is replaced by a new one, here and in SetStopToken, so stop_ can be used without a
// check.
Connection::Connection(std::shared_ptr<StopToken> stop, ResultReuseLimits limits)
    : stop_(stop ? std::move(stop) : std::make_shared<StopToken>()), limits_(limits) {}
Connection::~Connection() = default;

void Connection::SetStopToken(std::shared_ptr<StopToken> stop) {
  // A non-null reused_ is the mark of an open read transaction. The readers' token was built on
  // the current stop_, so a replacement would not reach them.
  if (reused_)
    throw Exception(Tr("A read transaction is open: its run's stop token stays"));
  stop_ = stop ? std::move(stop) : std::make_shared<StopToken>();
  StopTokenChanged();
}

std::vector<std::string> Connection::Plan(
    const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) {
  stop_->ThrowIfRequested();
  return PlanStatement(sql, params);
}

std::vector<std::string> Connection::PlanStatement(
    const std::string&, const std::vector<std::pair<std::string, Variant>>&) {
  throw Exception(Tr("This database does not show the plans of its statements"));
}

TnQueryPtr Connection::Execute(const std::string& sql,
                               const std::vector<std::pair<std::string, Variant>>& params) {
  stop_->ThrowIfRequested();
  // Checked before the kept results, so nothing is looked up or recorded in this mode. The added
  // "limit 0" gives the caller a result with its columns but no rows.
  if (plansOnly_) {
    plansOnly_(sql, params);
    auto times = std::make_shared<StatementTimes>();
    Trace(sql, params, times);
    return ExecuteTimed(sql + " limit 0", params, times);
  }
  if (!reused_) {
    auto times = std::make_shared<StatementTimes>();
    Trace(sql, params, times);
    return ExecuteTimed(sql, params, times);
  }
  StatementKey key = MakeStatementKey(sql, params);
  // A hit returns before the pool is asked, so the repeated statement reaches neither the database
  // nor a reader.
  if (std::shared_ptr<const ResultRows> rows = reused_->Find(key)) {
    auto times = std::make_shared<StatementTimes>();
    times->SetKept(static_cast<int64_t>(rows->rowCount));
    Trace(sql, params, times);
    return BufferedQuery::Replay(std::move(rows));
  }
  StatementPool::Taken taken;
  // Without an announcement of its own a statement may be asked again: its rows are kept.
  bool keep = true;
  if (pool_) {
    taken = pool_->Take(key);
    // Null times mean the pool had no announcement for this key. A statement announced for one
    // last use is not kept, which spares the memory of its rows; one that was not announced, or
    // will be asked again, is.
    keep = taken.times == nullptr || taken.askedAgain;
  }
  if (!taken.times)
    taken.times = std::make_shared<StatementTimes>();
  // The trace goes out before the statement runs; it shares the times object, which fills in later
  // as the rows are read.
  Trace(sql, params, taken.times);
  // With a channel the rows come from the read connection that took the statement; without one it
  // runs here, on this connection.
  TnQueryPtr result = taken.channel
                          ? std::make_unique<StreamedQuery>(std::move(taken.channel), taken.times)
                          : ExecuteTimed(sql, params, taken.times);
  if (!result || !keep)
    return result;
  return std::make_unique<RecordingQuery>(std::move(result), reused_, std::move(key));
}

TnQueryPtr Connection::ExecuteTimed(const std::string& sql,
                                    const std::vector<std::pair<std::string, Variant>>& params,
                                    const std::shared_ptr<StatementTimes>& times) {
  const auto start = std::chrono::steady_clock::now();
  TnQueryPtr result;
  try {
    result = ExecuteStatement(sql, params);
  } catch (...) {
    // A failing statement still gets its time entered, so the trace already handed out shows what
    // it cost; the exception then goes on unchanged.
    const StatementTimes::Duration spent = std::chrono::steady_clock::now() - start;
    times->Add(spent, spent, 0);
    throw;
  }
  if (!result)
    return result;
  return std::make_unique<TimedQuery>(std::move(result), times,
                                      std::chrono::steady_clock::now() - start);
}

void Connection::Trace(const std::string& sql,
                       const std::vector<std::pair<std::string, Variant>>& params,
                       std::shared_ptr<const StatementTimes> times) const {
  if (!trace_)
    return;
  StatementTrace trace = TraceStatement(sql, params);
  trace.times = std::move(times);
  trace_(trace);
}

StatementTrace Connection::TraceStatement(
    const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) const {
  StatementTrace trace{sql, {}};
  trace.params.reserve(params.size());
  for (const auto& [name, value] : params) {
    trace.params.emplace_back(std::string(BareParameterName(name)),
                              value.IsEmpty() ? "NULL" : value.AsString());
  }
  return trace;
}

void Connection::BeginRead(int jobs) {
  stop_->ThrowIfRequested();
  std::vector<std::unique_ptr<Connection>> readers;
  // The read connections stop with the run, and also when the run ends before them.
  auto readerStop = std::make_shared<StopToken>(stop_);
  // Either branch must leave a read transaction open. With jobs = 1 no readers are asked for;
  // larger counts are capped at kMaxReaders.
  if (jobs > 1)
    readers = BeginSharedRead(std::min<int>(jobs, kMaxReaders), readerStop);
  else
    BeginReadTransaction();
  // Set only once the transaction is open: if opening raises, the connection does not pass for one
  // inside a read.
  reused_ = std::make_shared<ReusedResults>(limits_);
  if (readers.empty())
    return;
  pool_ = std::make_unique<StatementPool>(std::move(readers), std::move(readerStop), history_);
}

// Undoes BeginRead backwards: readers first, then kept rows, then the transaction. Kept rows must
// not outlive it, or a later read would be answered with old data.
void Connection::EndRead() {
  pool_.reset();
  reused_.reset();
  EndReadTransaction();
}

int Connection::ReadConnectionCount() const {
  return pool_ ? pool_->ReaderCount() : 0;
}

// The observer hears of the count even without a pool; in that case nothing runs ahead and each
// statement waits for its Execute.
void Connection::Announce(const std::vector<BoundStatement>& statements) {
  if (announceObserver_)
    announceObserver_(statements.size());
  if (pool_)
    pool_->Announce(statements);
}

// For databases without shared reads. It has to open the transaction itself, because BeginRead
// does not do so on this path; the empty list means no pool is made.
std::vector<std::unique_ptr<Connection>> Connection::BeginSharedRead(
    int /*readers*/, const std::shared_ptr<StopToken>& /*readerStop*/) {
  BeginReadTransaction();
  return {};
}

Connection* FindDefaultConnection() {
  return threadConnection != nullptr ? threadConnection : defaultConnection;
}

// Only the pointer is stored, so the connection must outlive its use as the default; nullptr
// unsets it.
void SetDefaultConnection(Connection* connection) {
  defaultConnection = connection;
}

Connection& DefaultConnection() {
  Connection* connection = FindDefaultConnection();
  if (!connection)
    throw Exception(Tr("No database connection is open"));
  return *connection;
}

// Scopes nest: each remembers the connection it replaced, so they must end in reverse order and on
// the thread that opened them.
ThreadConnectionScope::ThreadConnectionScope(Connection& connection) : previous_(threadConnection) {
  threadConnection = &connection;
}

ThreadConnectionScope::~ThreadConnectionScope() {
  threadConnection = previous_;
}

}  // namespace nrw
