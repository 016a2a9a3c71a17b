// Announced statements on a connection with read connections of its own, shown on a fake
// database shared by all of them that records which connection ran what: answers equal to
// those of the run's own connection, in order, with errors raised where a statement is
// asked for; repeats run once; a statement no read connection took yet runs on the run's
// own; leaving a result early or stopping the run leaves no worker waiting. Also the
// bounded buffer between a worker and the reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/ResultChannel.h"
#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "support/ForwardOnlyQuery.h"

namespace nrw {
namespace {

using ::testing::ElementsAre;
using Params = std::vector<std::pair<std::string, Variant>>;
using Row = std::vector<Variant>;

// What every connection of one fake database shares.
struct FakeDatabase {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, int> rowCounts;                   // rows of a text; 2 when not set
  std::map<std::string, int> failBefore;                  // the Next reaching this row raises
  std::map<std::string, std::vector<std::string>> ranOn;  // connection names, in order
  std::string held;                                       // waits until released or stopped
  std::map<std::string, int> stopped;                     // held statements a stop ended
  std::atomic<int> rowsStepped{0};

  void Release() {
    const std::lock_guard lock(mutex);
    held.clear();
    changed.notify_all();
  }
  std::vector<std::string> RanOn(const std::string& sql) {
    const std::lock_guard lock(mutex);
    return ranOn[sql];
  }
};

// Rows (i, "row i", bound values...) of a statement, stepped from the fake database.
class FakeQuery final : public nrwtest::ForwardOnlyQuery {
 public:
  FakeQuery(FakeDatabase& db, std::vector<std::string> names, int rows, int failBefore,
            Params params)
      : ForwardOnlyQuery(std::move(names), static_cast<size_t>(std::max(rows, 0)), failBefore,
                         "database disk image is malformed"),
        db_(db),
        params_(std::move(params)) {}

 private:
  Variant CellAt(size_t row, int index) const override {
    if (index == 0)
      return Variant(static_cast<int64_t>(row));
    if (index == 1)
      return Variant("row " + std::to_string(row));
    return params_.at(index - 2).second;
  }
  void Stepped() override { ++db_.rowsStepped; }

  FakeDatabase& db_;
  Params params_;
};

class FakeConnection final : public Connection {
 public:
  // `readers`: how many read connections a shared read opens.
  FakeConnection(std::shared_ptr<FakeDatabase> db, std::string name, int readers,
                 std::shared_ptr<StopToken> stop = nullptr)
      : Connection(std::move(stop)), db_(std::move(db)), name_(std::move(name)), readers_(readers) {
    SetTrace([this](const StatementTrace& statement) { traced.push_back(statement.sql); });
  }

  std::string DateLiteral(TDateTime) const override { return {}; }
  std::string DateTimeLiteral(TDateTime) const override { return {}; }
  std::string TextLiteral(std::string_view) const override { return {}; }

  std::vector<std::string> traced;

 protected:
  TnQueryPtr ExecuteStatement(const std::string& sql, const Params& params) override {
    std::unique_lock lock(db_->mutex);
    db_->ranOn[sql].push_back(name_);
    db_->changed.notify_all();
    // Like a database's own look at its stop flag, now and then while it works.
    while (db_->held == sql && !Stop()->Requested())
      db_->changed.wait_for(lock, std::chrono::milliseconds(2));
    if (Stop()->Requested()) {
      ++db_->stopped[sql];
      db_->changed.notify_all();
      Stop()->ThrowIfRequested();
    }
    if (sql == "fail")
      throw EDatabaseError::Refused(EDatabaseError::Engine::Sqlite, "near \"fail\": syntax error",
                                    "");
    std::vector<std::string> names{"id", "name"};
    // Named as a database names them: the bound name without its ':'.
    for (const auto& param : params)
      names.push_back(param.first[0] == ':' ? param.first.substr(1) : param.first);
    const auto rows = db_->rowCounts.find(sql);
    const auto fail = db_->failBefore.find(sql);
    return std::make_unique<FakeQuery>(*db_, std::move(names),
                                       rows == db_->rowCounts.end() ? 2 : rows->second,
                                       fail == db_->failBefore.end() ? -1 : fail->second, params);
  }
  void BeginReadTransaction() override {}
  void EndReadTransaction() override {}
  std::vector<std::unique_ptr<Connection>> BeginSharedRead(
      int readers, const std::shared_ptr<StopToken>& readerStop) override {
    std::vector<std::unique_ptr<Connection>> opened;
    for (int i = 0; i < std::min(readers, readers_); ++i)
      opened.push_back(std::make_unique<FakeConnection>(db_, "reader", 0, readerStop));
    return opened;
  }

 private:
  std::shared_ptr<FakeDatabase> db_;
  std::string name_;
  int readers_;
};

// Each row as text, column names first; the message of an error and the rows read before
// it last.
std::vector<std::string> ReadAll(Connection& connection, const BoundStatement& statement) {
  std::vector<std::string> lines;
  try {
    TnQueryPtr query = connection.Execute(statement.sql, statement.params);
    std::string names;
    for (int i = 0; i < query->FieldCount(); ++i)
      names += query->FieldName(i) + ";";
    lines.push_back(names);
    for (; !query->Eof(); query->Next()) {
      std::string row;
      for (int i = 0; i < query->FieldCount(); ++i)
        row += std::to_string(static_cast<int>(query->AsVariant(i).kind())) + ":" +
               query->AsString(i) + ";";
      lines.push_back(row);
    }
  } catch (const std::exception& error) {
    lines.push_back(std::string("error: ") + error.what());
  }
  return lines;
}

const std::vector<BoundStatement> kStatements = {
    {"select a", {}},
    {"select long", {}},
    {"select dated", {{":pData", Variant::FromDateTime(45658.0)}, {"pEmpresa", Variant(3)}}},
    {"select a", {}},
    {"fail", {}},
    {"select broken", {}},
    {"select none", {}},
};

std::shared_ptr<FakeDatabase> MakeDatabase() {
  auto db = std::make_shared<FakeDatabase>();
  db->rowCounts["select long"] = 5000;  // several blocks
  db->rowCounts["select broken"] = 3000;
  db->failBefore["select broken"] = 2500;
  db->rowCounts["select none"] = 0;
  return db;
}

TEST(StatementPool, AnnouncedStatementsAnswerAsTheRunsOwnConnectionWouldInTheOrderAsked) {
  std::vector<std::vector<std::string>> alone;
  {
    FakeConnection connection(MakeDatabase(), "run", 0);
    connection.BeginRead(1);
    for (const BoundStatement& statement : kStatements)
      alone.push_back(ReadAll(connection, statement));
    connection.EndRead();
  }
  ASSERT_THAT(alone[4], ElementsAre("error: SQLite: near \"fail\": syntax error"));
  ASSERT_EQ(alone[5].size(), 2502u);  // the names, rows 0 to 2499, the error
  EXPECT_EQ(alone[5].back(), "error: SQLite: database disk image is malformed");

  for (int readers : {1, 3, 8}) {
    SCOPED_TRACE(std::to_string(readers) + " readers");
    const auto db = MakeDatabase();
    FakeConnection connection(db, "run", readers);
    connection.BeginRead(8);
    connection.Announce(kStatements);
    std::vector<std::vector<std::string>> sideBySide;
    for (const BoundStatement& statement : kStatements) {
      // Let the readers start every statement, so that none is left to the run's own.
      std::unique_lock lock(db->mutex);
      db->changed.wait_for(lock, std::chrono::seconds(10),
                           [&] { return db->ranOn.count(statement.sql) > 0; });
    }
    for (const BoundStatement& statement : kStatements)
      sideBySide.push_back(ReadAll(connection, statement));
    connection.EndRead();

    EXPECT_EQ(sideBySide, alone);
    std::vector<std::string> asked;
    for (const BoundStatement& statement : kStatements)
      asked.push_back(statement.sql);
    EXPECT_EQ(connection.traced, asked);
    for (const char* sql : {"select a", "select long", "select dated", "select broken"})
      EXPECT_THAT(db->RanOn(sql), ElementsAre("reader")) << sql << ": once, on a reader";
  }
}

TEST(StatementPool, StatementNoReaderTookYetRunsOnTheRunsOwnConnection) {
  const auto db = MakeDatabase();
  db->held = "select a";
  FakeConnection connection(db, "run", 1);
  connection.BeginRead(2);
  connection.Announce({{"select a", {}}, {"select b", {}}});
  {
    std::unique_lock lock(db->mutex);
    db->changed.wait(lock, [&] { return db->ranOn.count("select a") > 0; });
  }
  // The only reader waits in "select a"; "select b" is asked first.
  EXPECT_EQ(ReadAll(connection, {"select b", {}}).size(), 3u);
  EXPECT_THAT(db->RanOn("select b"), ElementsAre("run"));
  db->Release();
  EXPECT_EQ(ReadAll(connection, {"select a", {}}).size(), 3u);
  EXPECT_THAT(db->RanOn("select a"), ElementsAre("reader"));
  connection.EndRead();
}

TEST(StatementPool, ResultsLeftEarlyAndStatementsNeverAskedDoNotHoldTheRunsEnd) {
  const auto db = MakeDatabase();
  // Set before the workers start: they read the counts under no lock of the test's.
  db->rowCounts["select huge"] = 10'000'000;
  db->rowCounts["select huge2"] = 10'000'000;
  FakeConnection connection(db, "run", 2);
  connection.BeginRead(2);
  connection.Announce({{"select huge", {}}, {"select huge2", {}}});
  {
    TnQueryPtr query = connection.Execute("select huge", {});
    query->Next();
  }
  connection.EndRead();
  // Each worker stopped at its buffer's bound, far from the end.
  EXPECT_LT(db->rowsStepped.load(), 1'000'000);
}

TEST(StatementPool, TheRunsStopEndsTheStatementsOfItsReadConnections) {
  const auto db = MakeDatabase();
  db->held = "select a";
  FakeConnection connection(db, "run", 1);
  connection.BeginRead(2);
  connection.Announce({{"select a", {}}, {"select b", {}}});
  std::unique_lock lock(db->mutex);
  db->changed.wait(lock, [&] { return db->ranOn.count("select a") > 0; });
  lock.unlock();
  connection.Stop()->Request(SIGINT);
  lock.lock();
  EXPECT_TRUE(db->changed.wait_for(lock, std::chrono::seconds(10), [&] {
    return db->stopped["select a"] == 1;
  })) << "the read connection's statement went on after the run's stop";
  lock.unlock();
  // After a stop no statement starts, on the run's connection or from a reader.
  EXPECT_THAT(ReadAll(connection, {"select a", {}}), ElementsAre("error: interrupted"));
  EXPECT_THAT(ReadAll(connection, {"select b", {}}), ElementsAre("error: interrupted"));
  connection.EndRead();
}

TEST(StatementPool, TheRunsEndStopsWhatItsReadConnectionsStillRun) {
  const auto db = MakeDatabase();
  db->held = "select a";
  FakeConnection connection(db, "run", 1);
  connection.BeginRead(2);
  connection.Announce({{"select a", {}}});
  {
    std::unique_lock lock(db->mutex);
    db->changed.wait(lock, [&] { return db->ranOn.count("select a") > 0; });
  }
  // The run ends without asking for "select a"; the reader held in it must not hold the end.
  connection.EndRead();
  EXPECT_EQ(db->stopped["select a"], 1);
  EXPECT_FALSE(connection.Stop()->Requested()) << "the run's own token is not the readers'";
}

TEST(ResultChannel, WorkerWaitsWhileTheBufferIsFull) {
  constexpr size_t kBlockBytes = 100;
  ResultChannel channel(3 * kBlockBytes);
  std::atomic<int> pushed{0};
  std::thread worker([&] {
    channel.Start({"id"});
    for (int i = 0; i < 40; ++i) {
      RowBlock block;
      block.cells.emplace_back(i);
      block.rowCount = 1;
      block.bytes = kBlockBytes;
      if (!channel.Push(std::move(block)))
        return;
      ++pushed;
    }
    channel.Finish();
  });
  EXPECT_THAT(channel.WaitForNames(), ElementsAre("id"));
  int popped = 0;
  while (true) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_LE(pushed.load() - popped, 3) << "more blocks than the bound holds";
    const std::optional<RowBlock> block = channel.Pop();
    if (!block)
      break;
    EXPECT_EQ(block->cells.at(0).AsInteger(), popped) << "in order";
    ++popped;
  }
  worker.join();
  EXPECT_EQ(popped, 40);
}

}  // namespace
}  // namespace nrw
