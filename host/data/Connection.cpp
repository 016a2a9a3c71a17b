// What every result shares (finding columns by name, case ignored), what every connection
// does around its database (tracing each statement, answering a repeated one inside a read
// transaction from its kept result, or from the read connection that ran it when it was
// announced) and the default connection that the data helpers use.
#include "nrw/Connection.h"

#include <algorithm>  // std::min

#include "data/BufferedQuery.h"
#include "data/DefaultConnectionAccess.h"
#include "data/NamedParameters.h"
#include "data/RecordingQuery.h"
#include "data/ReusedResults.h"
#include "data/StatementPool.h"
#include "data/StreamedQuery.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "nrw/NameCompare.h"

namespace nrw {
namespace {

Connection* defaultConnection = nullptr;
thread_local Connection* threadConnection = nullptr;

}  // namespace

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

Connection::Connection(std::shared_ptr<StopToken> stop, ResultReuseLimits limits)
    : stop_(stop ? std::move(stop) : std::make_shared<StopToken>()), limits_(limits) {}
Connection::~Connection() = default;

void Connection::SetStopToken(std::shared_ptr<StopToken> stop) {
  if (reused_)
    throw Exception(Tr("A read transaction is open: its run's stop token stays"));
  stop_ = stop ? std::move(stop) : std::make_shared<StopToken>();
  StopTokenChanged();
}

TnQueryPtr Connection::Execute(const std::string& sql,
                               const std::vector<std::pair<std::string, Variant>>& params) {
  stop_->ThrowIfRequested();
  if (trace_)
    trace_(TraceStatement(sql, params));
  if (!reused_)
    return ExecuteStatement(sql, params);
  StatementKey key = MakeStatementKey(sql, params);
  if (std::shared_ptr<const ResultRows> rows = reused_->Find(key))
    return BufferedQuery::Replay(std::move(rows));
  TnQueryPtr result;
  if (pool_) {
    if (std::shared_ptr<ResultChannel> channel = pool_->Take(key))
      result = std::make_unique<StreamedQuery>(std::move(channel));
  }
  if (!result)
    result = ExecuteStatement(sql, params);
  if (!result)
    return result;
  return std::make_unique<RecordingQuery>(std::move(result), reused_, std::move(key));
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
  if (jobs > 1)
    readers = BeginSharedRead(std::min<int>(jobs, kMaxReaders), readerStop);
  else
    BeginReadTransaction();
  reused_ = std::make_shared<ReusedResults>(limits_);
  if (readers.empty())
    return;
  pool_ = std::make_unique<StatementPool>(std::move(readers), std::move(readerStop));
}

void Connection::EndRead() {
  pool_.reset();
  reused_.reset();
  EndReadTransaction();
}

int Connection::ReadConnectionCount() const {
  return pool_ ? pool_->ReaderCount() : 0;
}

void Connection::Announce(const std::vector<BoundStatement>& statements) {
  if (announceObserver_)
    announceObserver_(statements.size());
  if (pool_)
    pool_->Announce(statements);
}

std::vector<std::unique_ptr<Connection>> Connection::BeginSharedRead(
    int /*readers*/, const std::shared_ptr<StopToken>& /*readerStop*/) {
  BeginReadTransaction();
  return {};
}

Connection* FindDefaultConnection() {
  return threadConnection != nullptr ? threadConnection : defaultConnection;
}

void SetDefaultConnection(Connection* connection) {
  defaultConnection = connection;
}

Connection& DefaultConnection() {
  Connection* connection = FindDefaultConnection();
  if (!connection)
    throw Exception(Tr("No database connection is open"));
  return *connection;
}

ThreadConnectionScope::ThreadConnectionScope(Connection& connection) : previous_(threadConnection) {
  threadConnection = &connection;
}

ThreadConnectionScope::~ThreadConnectionScope() {
  threadConnection = previous_;
}

}  // namespace nrw
