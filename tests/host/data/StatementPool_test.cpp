// Announced statements on a connection with read connections of its own, shown on a fake
// database shared by all of them that records which connection ran what: answers equal to
// those of the run's own connection, in order, with errors raised where a statement is
// asked for; repeats run once; a statement no read connection took yet runs on the run's
// own; leaving a result early or stopping the run leaves no worker waiting; the heaviest
// start first, by the history's times when it knows them all; each statement's times, rows
// and connection as the trace gets them. Also the bounded buffer between a worker and the
// reader, and the shapes, order and file of the statement history.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>  // getpid

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/ResultChannel.h"
#include "data/StatementPool.h"
#include "data/StreamedQuery.h"
#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/StatementHistory.h"
#include "nrw/StatementTimes.h"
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
  std::vector<std::string> started;                       // every connection's, in order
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
    SetTrace([this](const StatementTrace& statement) {
      traced.push_back(statement.sql);
      traces.push_back(statement);
    });
  }

  std::string DateLiteral(TDateTime) const override { return {}; }
  std::string DateTimeLiteral(TDateTime) const override { return {}; }
  std::string TextLiteral(std::string_view) const override { return {}; }

  std::vector<std::string> traced;
  std::vector<StatementTrace> traces;

 protected:
  TnQueryPtr ExecuteStatement(const std::string& sql, const Params& params) override {
    std::unique_lock lock(db_->mutex);
    db_->ranOn[sql].push_back(name_);
    db_->started.push_back(sql);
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

// Waits until every statement of `statements` has started on some connection.
void WaitUntilStarted(FakeDatabase& db, const std::vector<BoundStatement>& statements) {
  std::unique_lock lock(db.mutex);
  for (const BoundStatement& statement : statements)
    db.changed.wait_for(lock, std::chrono::seconds(10),
                        [&] { return db.ranOn.count(statement.sql) > 0; });
}

// Each statement is needed once the reader is done with the rows of those before it; the one
// that must start soonest to be ready then starts first.
TEST(StatementPool, TheStatementThatMustStartSoonestStartsFirst) {
  const std::vector<BoundStatement> announced = {
      {"select a", {}, 1}, {"select b", {}, 4}, {"select c", {}, 4}, {"select d", {}, 1}};
  using Figures = StatementHistory::Figures;
  const auto history = [](const std::vector<std::pair<const char*, Figures>>& known) {
    auto made = std::make_shared<StatementHistory>();
    for (const auto& [sql, figures] : known)
      made->Record({{sql, figures}});
    return made;
  };
  const struct {
    const char* name;
    std::shared_ptr<StatementHistory> history;
    std::vector<std::string> order;
  } cases[] = {
      // By weight, the reader spending half a weight on each: b and c, the heavy ones, first;
      // d, needed last, after a, needed first.
      {"no history", nullptr, {"select b", "select c", "select a", "select d"}},
      // Rows that cost the reader nothing: the longest first.
      {"every time known",
       history({{"select a", {3, 0}},
                {"select b", {1, 0}},
                {"select c", {2, 0}},
                {"select d", {0.5, 0}}}),
       {"select a", "select c", "select b", "select d"}},
      // b is longer than a, but needed only after the reader's 5 s on a's rows.
      {"reading times known",
       history({{"select a", {1, 5}},
                {"select b", {3, 0}},
                {"select c", {0.5, 0}},
                {"select d", {0.2, 0}}}),
       {"select a", "select b", "select c", "select d"}},
      {"one unknown: by weight",
       history({{"select a", {3, 0}}, {"select b", {1, 0}}, {"select c", {2, 0}}}),
       {"select b", "select c", "select a", "select d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto db = MakeDatabase();
    // One read connection, so that the order it takes them in is the order they start in.
    FakeConnection connection(db, "run", 1);
    connection.SetStatementHistory(c.history);
    connection.BeginRead(2);
    connection.Announce(announced);
    WaitUntilStarted(*db, announced);
    for (const BoundStatement& statement : announced)
      ReadAll(connection, statement);
    connection.EndRead();
    EXPECT_EQ(db->started, c.order);
  }
}

TEST(StatementPool, EachStatementsTimesRowsAndConnectionGoToItsTraceAndTheHistory) {
  const auto db = MakeDatabase();
  auto history = std::make_shared<StatementHistory>();
  FakeConnection connection(db, "run", 2);
  connection.SetStatementHistory(history);
  connection.BeginRead(2);
  const std::vector<BoundStatement> announced = {
      {"select long", {}}, {"select broken", {}}, {"select a", {}}, {"select a", {}}};
  connection.Announce(announced);
  WaitUntilStarted(*db, announced);
  // The second "select a" is answered from the first's kept rows.
  for (const BoundStatement& statement : announced)
    ReadAll(connection, statement);
  ReadAll(connection, {"select alone", {}});  // never announced: the run's own
  connection.EndRead();

  const struct {
    int64_t rows;
    bool onReader;
    bool kept;
  } expected[] = {{5000, true, false},
                  {2500, true, false},
                  {2, true, false},
                  {2, false, true},
                  {2, false, false}};
  ASSERT_EQ(connection.traces.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const StatementTrace& trace = connection.traces[i];
    SCOPED_TRACE(trace.sql + " (" + std::to_string(i) + ")");
    ASSERT_NE(trace.times, nullptr);
    const StatementTimes::Figures figures = trace.times->Get();
    EXPECT_EQ(figures.rows, expected[i].rows);
    EXPECT_EQ(figures.kept, expected[i].kept);
    EXPECT_GE(figures.waited.count(), 0);
    EXPECT_GE(figures.ran.count(), 0);
    if (expected[i].onReader) {
      EXPECT_GE(figures.connection, 1);
      EXPECT_LE(figures.connection, 2);
    } else {
      EXPECT_EQ(figures.connection, StatementTimes::kOwnConnection);
      EXPECT_EQ(figures.waited, figures.ran);
    }
  }
  // The history learnt the times of each statement its read connections read to the end.
  const StatementTimes::Figures longFigures = connection.traces[0].times->Get();
  const std::optional<StatementHistory::Figures> learnt = history->Find("select long");
  ASSERT_TRUE(learnt.has_value());
  EXPECT_EQ(learnt->seconds, std::chrono::duration<double>(longFigures.ran).count());
  EXPECT_EQ(learnt->readSeconds, std::chrono::duration<double>(longFigures.read).count());
  EXPECT_GT(learnt->readSeconds, 0) << "the reader read 5000 rows";
  EXPECT_EQ(history->Find("select broken"), std::nullopt) << "it failed before its end";
  EXPECT_EQ(history->Find("select alone"), std::nullopt) << "never announced";
}

// Past the bound of rows waiting to be read, a read connection starts only the statement the
// reader asks for next, not the one that would otherwise come first.
TEST(StatementPool, PastTheBoundOfRowsAheadOnlyTheStatementAskedForNextStarts) {
  const auto db = MakeDatabase();
  auto stop = std::make_shared<StopToken>();
  std::vector<std::unique_ptr<Connection>> readers;
  readers.push_back(std::make_unique<FakeConnection>(db, "reader", 0, stop));
  StatementPool pool(std::move(readers), stop, nullptr, StatementPool::kChannelBytes, 1);
  const std::vector<BoundStatement> announced = {
      {"select a", {}, 0}, {"select b", {}, 0}, {"select c", {}, 9}, {"select d", {}, 5}};
  pool.Announce(announced);
  // Without the bound d would follow c; past it, each waits until the one before it is taken.
  WaitUntilStarted(*db, {announced[2], announced[0]});
  for (const BoundStatement& statement : announced) {
    WaitUntilStarted(*db, {statement});
    const StatementPool::Taken taken = pool.Take(MakeStatementKey(statement.sql, statement.params));
    ASSERT_NE(taken.channel, nullptr) << statement.sql << " did not start before it was asked";
    StreamedQuery result(taken.channel, taken.times);
    while (!result.Eof())
      result.Next();
  }
  const std::lock_guard lock(db->mutex);
  EXPECT_THAT(db->started, ElementsAre("select c", "select a", "select b", "select d"));
}

// Only the rows of a statement that will be asked again are worth keeping in memory.
TEST(StatementPool, ResultsOfStatementsAnnouncedOnceAreNotKept) {
  const auto db = MakeDatabase();
  FakeConnection connection(db, "run", 2);
  connection.BeginRead(2);
  const std::vector<BoundStatement> announced = {
      {"select once", {}}, {"select twice", {}}, {"select twice", {}}};
  connection.Announce(announced);
  WaitUntilStarted(*db, announced);
  for (const BoundStatement& statement : announced)
    ReadAll(connection, statement);
  ReadAll(connection, {"select once", {}});
  connection.EndRead();
  ASSERT_EQ(connection.traces.size(), 4u);
  EXPECT_TRUE(connection.traces[2].times->Get().kept) << "the second of two";
  EXPECT_FALSE(connection.traces[3].times->Get().kept) << "announced once";
  EXPECT_THAT(db->RanOn("select once"), ElementsAre("reader", "run"));
  EXPECT_THAT(db->RanOn("select twice"), ElementsAre("reader"));
}

TEST(StatementHistory, StatementsOfOneShapeShareTheirTimes) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"select x from t where d between '2025-01-01' and '2025-01-31 23:59:59.999'",
       "select x from t where d between '2024-11-01' and '2024-11-30 23:59:59.999'", true},
      {"select x from t where c in (1, 2, 3)", "select x from t where c in (7)", true},
      {"select x from t where c = 'a''b'", "select  x\n from t where c = 'z'", true},
      {"select x from t where c = :pData", "select x from t where c = :pData", true},
      {"select e2.x from t2 e2", "select e3.x from t3 e3", false},
      {"select x from t where c = 1", "select y from t where c = 1", false},
      {"select x from t where c = :pData", "select x from t where c = :pCompet", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(StatementHistory::ShapeOf(c.a) == StatementHistory::ShapeOf(c.b), c.same);
  }
  using Figures = StatementHistory::Figures;
  StatementHistory history;
  history.Record({{"select 1", {1.0, 0.25}}, {"select 2", {3.0, 0.75}}, {"select other", {5, 1}}});
  EXPECT_EQ(history.Find("select 9"), (Figures{2.0, 0.5})) << "the mean of its shape in the run";
  history.Record({{"select 4", {0.5, 0}}});
  EXPECT_EQ(history.Find("select 9"), (Figures{0.5, 0})) << "the latest run's";
  EXPECT_EQ(history.Find("select other"), (Figures{5, 1}));
  EXPECT_EQ(history.Find("select unknown"), std::nullopt);
}

TEST(StatementHistory, TheFileKeepsTheShapesAndDropsTheOldestPastItsBound) {
  const std::string path = ::testing::TempDir() + "statement-times-" + std::to_string(::getpid());
  StatementHistory history;
  for (size_t i = 0; i <= StatementHistory::kMaxShapes; ++i)
    history.Record({{"select c" + std::to_string(i) + " from t where d = '2025-01-01'",
                     {static_cast<double>(i) / 4, 0.5}}});
  ASSERT_TRUE(history.Save(path));
  {
    std::ofstream more(path, std::ios::app);
    more << "not a line\n"
         << "ffff -1\n";
  }
  StatementHistory loaded;
  loaded.Load(path);
  EXPECT_EQ(loaded.Find("select c0 from t where d = '2024-12-01'"), std::nullopt)
      << "the oldest shape went";
  using Figures = StatementHistory::Figures;
  EXPECT_EQ(loaded.Find("select c1 from t where d = '2024-12-01'"), (Figures{0.25, 0.5}));
  EXPECT_EQ(loaded.Find("select c1024 from t where d = '2024-12-01'"), (Figures{256, 0.5}));
  EXPECT_EQ(loaded.Find("select c1 from t"), std::nullopt);
  std::remove(path.c_str());
  StatementHistory missing;
  missing.Load(path);
  EXPECT_EQ(missing.Find("select c1 from t where d = '2024-12-01'"), std::nullopt);
}

RowBlock BlockOf(int value, size_t bytes) {
  RowBlock block;
  block.Add(Variant(value));
  block.rowCount = 1;
  block.bytes = bytes;
  return block;
}

TEST(RowBlock, EachCellReadsBackAsTheValueItWasAdded) {
  const std::vector<Variant> values = {
      Variant(),
      Variant(int64_t{-9'007'199'254'740'993}),
      Variant(0.1),
      Variant::FromDateTime(45658.75),
      Variant(std::string()),
      Variant("Organograma 01.02"),
      Variant(std::string("a\0b", 3)),
      Variant(std::string(70'000, 'x')),
      Variant(7),
  };
  RowBlock block;
  for (const Variant& value : values)
    block.Add(value);
  ASSERT_EQ(block.CellCount(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(block.At(i).kind(), values[i].kind());
    EXPECT_EQ(block.At(i).AsString(), values[i].AsString());
  }
  EXPECT_EQ(block.At(1).AsInteger(), -9'007'199'254'740'993);
  EXPECT_EQ(block.At(3).AsDateTime(), 45658.75);
  EXPECT_EQ(block.bytes, values.size() * 16 + 17 + 3 + 70'000);
}

TEST(ResultChannel, AGroupCountsWhatItsChannelsHoldAndSaysWhenTheyMakeRoom) {
  const auto group = std::make_shared<ChannelGroup>();
  int rooms = 0;
  group->SetOnRoom([&] { ++rooms; });
  ResultChannel first(1000, group), second(1000, group);
  first.Start({"id"});
  second.Start({"id"});
  ASSERT_TRUE(first.Push(BlockOf(0, 100)));
  ASSERT_TRUE(first.Push(BlockOf(1, 200)));
  ASSERT_TRUE(second.Push(BlockOf(0, 50)));
  EXPECT_EQ(group->Bytes(), 350u);
  EXPECT_EQ(rooms, 0);
  EXPECT_EQ(first.Pop()->At(0).AsInteger(), 0);
  EXPECT_EQ(group->Bytes(), 250u);
  EXPECT_EQ(rooms, 1);
  second.Cancel();
  EXPECT_EQ(group->Bytes(), 200u);
  EXPECT_EQ(rooms, 2);
}

TEST(ResultChannel, WorkerWaitsWhileTheBufferIsFull) {
  constexpr size_t kBlockBytes = 100;
  ResultChannel channel(3 * kBlockBytes);
  std::atomic<int> pushed{0};
  std::thread worker([&] {
    channel.Start({"id"});
    for (int i = 0; i < 40; ++i) {
      RowBlock block;
      block.Add(Variant(i));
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
    EXPECT_EQ(block->At(0).AsInteger(), popped) << "in order";
    ++popped;
  }
  worker.join();
  EXPECT_EQ(popped, 40);
}

}  // namespace
}  // namespace nrw
