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
#include "nrw/Interrupt.h"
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

Connection::Connection() = default;
Connection::Connection(ResultReuseLimits limits) : limits_(limits) {}
Connection::~Connection() = default;

TnQueryPtr Connection::Execute(const std::string& sql,
                               const std::vector<std::pair<std::string, Variant>>& params) {
  ThrowIfInterrupted();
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
  std::vector<std::unique_ptr<Connection>> readers;
  if (jobs > 1)
    readers = BeginSharedRead(std::min<int>(jobs, kMaxReaders));
  else
    BeginReadTransaction();
  reused_ = std::make_shared<ReusedResults>(limits_);
  if (readers.empty())
    return;
  for (size_t i = 0; i < readers.size(); ++i)
    readers_[i].store(readers[i].get());
  pool_ = std::make_unique<StatementPool>(std::move(readers));
}

void Connection::EndRead() {
  for (std::atomic<Connection*>& reader : readers_)
    reader.store(nullptr);
  pool_.reset();
  reused_.reset();
  EndReadTransaction();
}

void Connection::Announce(const std::vector<BoundStatement>& statements) {
  if (announceObserver_)
    announceObserver_(statements.size());
  if (pool_)
    pool_->Announce(statements);
}

void Connection::InterruptReaders() noexcept {
  for (std::atomic<Connection*>& slot : readers_) {
    if (Connection* reader = slot.load())
      reader->Interrupt();
  }
}

std::vector<std::unique_ptr<Connection>> Connection::BeginSharedRead(int /*readers*/) {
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
