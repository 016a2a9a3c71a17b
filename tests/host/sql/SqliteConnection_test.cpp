// The SQLite connection: opened read-only (a missing file is never created), one read
// snapshot per run, named parameters bound once per name, one statement per call, errors
// that carry SQLite's message and the statement, the statement trace, and a repeated
// statement answered inside the snapshot exactly as a fresh run answers it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "nrw/Connection.h"
#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/StopToken.h"
#include "support/FixtureDatabase.h"

namespace nrw {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;
using ::testing::ThrowsMessage;

int64_t CountRows(Connection& connection, const std::string& table) {
  TnQueryPtr query = connection.Execute("select count(*) from " + table, {});
  return query->AsInteger(0);
}

TEST(SqliteConnection, MissingFileFailsNamingItAndIsNotCreated) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "nrw-no-such-database.db";
  std::filesystem::remove(path);
  EXPECT_THAT([&] { OpenSqlite(path.string()); },
              ThrowsMessage<Exception>(HasSubstr(path.string())));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_THROW(OpenSqlite(""), Exception);
}

TEST(SqliteConnection, FileThatIsNotADatabaseFailsAtOpenNamingIt) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "nrw-not-a-database.db";
  {
    std::ofstream out(path);
    out << std::string(4096, 'x');
  }
  EXPECT_THAT([&] { OpenSqlite(path.string()); },
              ThrowsMessage<Exception>(HasSubstr(path.string())));
  std::filesystem::remove(path);
}

TEST(SqliteConnection, OpensThePayrollSchemaWithHelperThreadsForSorting) {
  nrwtest::FixtureDatabase fixture;
  fixture.Exec("insert into Empresa values (1, 'Empresa Um');");
  Connection& connection = fixture.Open();
  EXPECT_EQ(&DefaultConnection(), &connection);
  TnQueryPtr q = ExecutarSQL(
      "select Emp.CodigoEmpresa ,Emp.NomeEmpresa from Empresa Emp where 0 = 0  order by 1", true,
      true);
  EXPECT_EQ(q->AsInteger(q->FieldIndex("CodigoEmpresa")), 1);
  EXPECT_EQ(q->AsString(q->FieldIndex("nomeempresa")), "Empresa Um");
  EXPECT_EQ(connection.Execute("pragma threads", {})->AsInteger(0), 4);
}

TEST(SqliteConnection, IsReadOnly) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer); insert into t values (1);");
  Connection& connection = fixture.Open();
  for (const char* write : {"insert into t values (2)", "update t set x = 3", "delete from t",
                            "create table u (y integer)", "drop table t"}) {
    SCOPED_TRACE(write);
    EXPECT_THAT([&] { connection.Execute(write, {}); },
                ThrowsMessage<EDatabaseError>(HasSubstr("readonly")));
  }
  EXPECT_EQ(CountRows(connection, "t"), 1);
}

TEST(SqliteConnection, ReadTransactionKeepsTheSnapshotTakenAtItsStart) {
  nrwtest::FixtureDatabase fixture(false);
  // In WAL mode a writer may commit while the report reads; the report must not see it.
  fixture.Exec("pragma journal_mode=wal; create table t (x integer); insert into t values (1);");
  Connection& connection = fixture.Open();
  connection.BeginRead();
  // Written after BeginRead but before the run's first statement.
  fixture.Exec("insert into t values (2);");
  EXPECT_EQ(CountRows(connection, "t"), 1);
  fixture.Exec("insert into t values (3);");
  EXPECT_EQ(CountRows(connection, "t"), 1);
  connection.EndRead();
  EXPECT_EQ(CountRows(connection, "t"), 3);
}

TEST(SqliteConnection, ReadConnectionsAnswerFromTheRunsSnapshotWithTheRunsErrors) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("pragma journal_mode=wal; create table t (x integer); insert into t values (1);");
  Connection& connection = fixture.Open();
  const std::string overflow =
      "select case when v = 2 then abs(-9223372036854775807 - 1) else v end as n "
      "from (select 1 as v union all select 2)";
  const std::vector<BoundStatement> statements = {
      {"select count(*) from t", {}},
      {"select count(*), :p from t", {{"p", Variant(7)}}},
      {"select nosuchcolumn from t", {}},
      {overflow, {}},
  };
  connection.BeginRead(4);
  connection.Announce(statements);
  fixture.Exec("insert into t values (2);");
  EXPECT_EQ(CountRows(connection, "t"), 1);
  {
    // The run releases every result before its read ends, as the plug-in does; a statement
    // still open on the run's own connection (when it reads alone) would keep its snapshot.
    TnQueryPtr withValue = connection.Execute(statements[1].sql, statements[1].params);
    EXPECT_EQ(withValue->AsInteger(0), 1);
    EXPECT_EQ(withValue->AsInteger(1), 7);
    EXPECT_THAT([&] { connection.Execute(statements[2].sql, {}); },
                ThrowsMessage<EDatabaseError>(AllOf(HasSubstr("no such column: nosuchcolumn"),
                                                    HasSubstr("select nosuchcolumn from t"))));
    TnQueryPtr query = connection.Execute(overflow, {});
    EXPECT_EQ(query->AsInteger(0), 1);
    EXPECT_THAT([&] { query->Next(); },
                ThrowsMessage<EDatabaseError>(
                    AllOf(HasSubstr("integer overflow"), HasSubstr("select case when v = 2"))));
    EXPECT_TRUE(query->Eof());
  }
  connection.EndRead();
  EXPECT_EQ(CountRows(connection, "t"), 2);
}

// Far longer than any test may take, unless it is stopped.
constexpr const char* kEndless =
    "with recursive n(i) as (select 1 union all select i + 1 from n) select count(*) from n";

// Runs `sql` on another thread once the test is told, through the trace, that the
// statement is about to run.
std::future<void> ExecuteWhenTraced(Connection& connection, const std::string& sql) {
  auto traced = std::make_shared<std::promise<void>>();
  std::future<void> ready = traced->get_future();
  connection.SetTrace([traced](const StatementTrace&) { traced->set_value(); });
  auto running =
      std::async(std::launch::async, [&connection, sql] { connection.Execute(sql, {})->Eof(); });
  ready.wait();
  connection.SetTrace(nullptr);
  return running;
}

TEST(SqliteConnection, AStopReachesTheStatementsOfTheReadConnections) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer); insert into t values (1);");
  Connection& connection = fixture.Open();
  connection.BeginRead(2);
  // The second is never asked for: only the stop can end it on its read connection.
  connection.Announce({{kEndless, {}}, {std::string(kEndless) + " -- again", {}}});
  std::future<void> running = ExecuteWhenTraced(connection, kEndless);
  connection.Stop()->Request(SIGINT);
  ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_THROW(running.get(), EInterrupted);
  EXPECT_THROW(connection.Execute("select count(*) from t", {}), EInterrupted);
  // Ends once every read connection has left its statement.
  connection.EndRead();
}

TEST(SqliteConnection, AStopEndsAWaitForAWritersLockAtOnce) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer); insert into t values (1);");
  Connection& connection = fixture.Open();
  // The writer holds the file for itself: a reader waits up to its 10 s busy timeout.
  fixture.Exec("begin exclusive");
  std::future<void> waiting = ExecuteWhenTraced(connection, "select count(*) from t");
  const auto asked = std::chrono::steady_clock::now();
  connection.Stop()->Request(SIGTERM);
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
  EXPECT_THROW(waiting.get(), EInterrupted);
  fixture.Exec("commit");
}

TEST(SqliteConnection, ANewRunOnTheConnectionOfAStoppedOneRunsItsStatements) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer); insert into t values (1), (2);");
  Connection& connection = fixture.Open();
  connection.BeginRead(2);
  std::future<void> running = ExecuteWhenTraced(connection, kEndless);
  connection.Stop()->Request(SIGINT);
  EXPECT_THROW(running.get(), EInterrupted);
  connection.EndRead();

  connection.SetStopToken(std::make_shared<StopToken>());
  // Thousands of steps: more than the stop check's interval, which a flag left from the
  // stopped run would fail.
  const std::string counting =
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
      "select count(*) from n";
  for (int jobs : {1, 2}) {
    SCOPED_TRACE(std::to_string(jobs) + " jobs");
    connection.BeginRead(jobs);
    connection.Announce({{counting, {}}});
    EXPECT_EQ(connection.Execute(counting, {})->AsInteger(0), 100000);
    EXPECT_EQ(CountRows(connection, "t"), 2);
    connection.EndRead();
  }
}

TEST(SqliteConnection, TheStopTokenOfAnOpenReadTransactionStays) {
  nrwtest::FixtureDatabase fixture(false);
  Connection& connection = fixture.Open();
  const std::shared_ptr<StopToken> run = connection.Stop();
  connection.BeginRead(2);
  EXPECT_THROW(connection.SetStopToken(std::make_shared<StopToken>()), Exception);
  EXPECT_EQ(connection.Stop(), run);
  connection.EndRead();
}

// A stop that comes while the run ends, at every moment of the end in turn: the run either
// ends or stops, nothing else, and its read connections are gone with it.
TEST(SqliteConnection, AStopRacingTheEndOfARunEitherStopsItOrComesTooLate) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer); insert into t values (1), (2), (3);");
  Connection& connection = fixture.Open();
  const std::vector<BoundStatement> statements = {
      {"select count(*) from t", {}}, {"select sum(x) from t", {}}, {"select max(x) from t", {}}};
  int stopped = 0, ended = 0;
  for (int iteration = 0; iteration < 200; ++iteration) {
    auto stop = std::make_shared<StopToken>();
    connection.SetStopToken(stop);
    std::promise<void> lastAsked;
    std::thread stopper([&, stop, delay = iteration % 40] {
      lastAsked.get_future().wait();
      // Spread over the end: a little later each time.
      for (int turn = 0; turn < delay; ++turn)
        std::this_thread::yield();
      stop->Request(SIGINT);
    });
    bool told = false;
    const auto tellStopper = [&] {
      if (!std::exchange(told, true))
        lastAsked.set_value();
    };
    try {
      connection.BeginRead(3);
      connection.Announce(statements);
      for (size_t i = 0; i < statements.size(); ++i) {
        if (i + 1 == statements.size())
          tellStopper();
        TnQueryPtr result = connection.Execute(statements[i].sql, {});
        EXPECT_GT(result->AsInteger(0), 0);
      }
      connection.EndRead();
      ++ended;
    } catch (const EInterrupted&) {
      connection.EndRead();
      ++stopped;
    } catch (...) {
      tellStopper();
      stopper.join();
      throw;
    }
    stopper.join();
  }
  EXPECT_EQ(stopped + ended, 200);
}

TEST(SqliteConnection, ReadConnectionsOfAnotherFileThanTheRunsAreNotUsed) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer); insert into t values (1), (2);");
  nrwtest::FixtureDatabase other(false);
  other.Exec("create table t (x integer); insert into t values (7), (8), (9);");
  Connection& connection = fixture.Open();
  // The run's file is renamed over by another database after the run opened it.
  connection.BeginRead(4);
  EXPECT_EQ(connection.ReadConnectionCount(), 4) << "the same file: read connections help";
  connection.EndRead();
  std::filesystem::rename(other.Path(), fixture.Path());
  connection.BeginRead(4);
  EXPECT_EQ(connection.ReadConnectionCount(), 0) << "another file: the run reads alone";
  connection.Announce({{"select count(*) from t", {}}, {"select sum(x) from t", {}}});
  EXPECT_EQ(CountRows(connection, "t"), 2);
  EXPECT_EQ(connection.Execute("select sum(x) from t", {})->AsInteger(0), 3);
  connection.EndRead();
}

TEST(SqliteConnection, RunReadsAloneWhenItsReadConnectionsCannotOpen) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer); insert into t values (1), (2);");
  Connection& connection = fixture.Open();
  // The run's connection has the file open; a new connection cannot find it.
  std::filesystem::remove(fixture.Path());
  EXPECT_NO_THROW(connection.BeginRead(4));
  connection.Announce({{"select count(*) from t", {}}});
  EXPECT_EQ(CountRows(connection, "t"), 2);
  connection.EndRead();
}

TEST(SqliteConnection, EndReadWithAResultStillOpenSucceeds) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer); insert into t values (1), (2);");
  Connection& connection = fixture.Open();
  connection.BeginRead();
  TnQueryPtr open = connection.Execute("select x from t", {});
  EXPECT_NO_THROW(connection.EndRead());
  EXPECT_NO_THROW(connection.EndRead()) << "a second EndRead has nothing to close";
  EXPECT_NO_THROW(connection.BeginRead());
  EXPECT_THROW(connection.BeginRead(), Exception) << "read transactions do not nest";
}

TEST(SqliteConnection, OneValueServesEveryOccurrenceOfItsName) {
  nrwtest::FixtureDatabase fixture(false);
  Connection& connection = fixture.Open();
  TnQueryPtr query =
      connection.Execute("select :a + :a * 10, :b", {{"a", Variant(2)}, {"b", Variant("x")}});
  EXPECT_EQ(query->AsInteger(0), 22);
  EXPECT_EQ(query->AsString(1), "x");
}

TEST(SqliteConnection, NamesInsideQuotesAndCommentsAreNotParameters) {
  nrwtest::FixtureDatabase fixture(false);
  Connection& connection = fixture.Open();
  TnQueryPtr query = connection.Execute("select ':b', 'it'':s :c', :a -- :d\n /* :e */",
                                        {{"a", Variant(int64_t{5})}});
  EXPECT_EQ(query->AsString(0), ":b");
  EXPECT_EQ(query->AsString(1), "it':s :c");
  EXPECT_EQ(query->AsInteger(2), 5);
}

TEST(SqliteConnection, ParameterErrorsNameTheParameter) {
  nrwtest::FixtureDatabase fixture(false);
  Connection& connection = fixture.Open();
  EXPECT_THAT(
      [&] {
        connection.Execute("select :a, :b", {{"a", Variant(1)}});
      },
      ThrowsMessage<EDatabaseError>(HasSubstr(":b")));
  EXPECT_THAT(
      [&] {
        connection.Execute("select :a", {{"a", Variant(1)}, {"z", Variant(2)}});
      },
      ThrowsMessage<EDatabaseError>(HasSubstr(":z")));
}

TEST(SqliteConnection, BoundValuesCompareWithStoredDatesAsDates) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec(
      "create table t (d date);"
      "insert into t values ('2024-02-29'), ('2024-03-01'), ('2024-03-31'), ('2024-04-01');");
  Connection& connection = fixture.Open();
  const TDateTime first = EncodeDate(2024, 3, 1);
  const TDateTime last = EndOfTheMonth(first);  // 2024-03-31 23:59:59.999
  TnQueryPtr query = connection.Execute(
      "select count(*) from t where d >= :first and d <= :last",
      {{"first", Variant::FromDateTime(first)}, {"last", Variant::FromDateTime(last)}});
  EXPECT_EQ(query->AsInteger(0), 2);
}

TEST(SqliteConnection, DatabaseErrorCarriesTheMessageAndTheStartOfTheStatement) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer);");
  Connection& connection = fixture.Open();
  EXPECT_THAT([&] { connection.Execute("select nosuchcolumn from t", {}); },
              ThrowsMessage<EDatabaseError>(AllOf(HasSubstr("no such column: nosuchcolumn"),
                                                  HasSubstr("select nosuchcolumn from t"))));
  // What a program reads of it: the engine, the kind, SQLite's own code and message.
  const struct {
    std::string sql;
    int code;
    std::string message;
  } refused[] = {
      {"select nosuchcolumn from t", SQLITE_ERROR, "no such column: nosuchcolumn"},
      {"insert into t values (1)", SQLITE_READONLY, "attempt to write a readonly database"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.sql);
    try {
      connection.Execute(c.sql, {});
      ADD_FAILURE() << "not refused";
    } catch (const EDatabaseError& error) {
      const EDatabaseError::Parts& parts = error.Details();
      EXPECT_EQ(parts.engine, EDatabaseError::Engine::Sqlite);
      EXPECT_EQ(parts.kind, EDatabaseError::Kind::Failed);
      EXPECT_EQ(parts.sqliteCode & 0xFF, c.code);
      EXPECT_EQ(parts.message, c.message);
      EXPECT_EQ(parts.statement, c.sql);
      EXPECT_EQ(error.what(), "SQLite: " + c.message + "\nSQL: " + c.sql);
    }
  }

  const std::string longStatement =
      "select nosuchcolumn from t where " + std::string(300, ' ') + "x = 'TAIL'";
  EXPECT_THAT([&] { connection.Execute(longStatement, {}); },
              ThrowsMessage<EDatabaseError>(
                  AllOf(HasSubstr("select nosuchcolumn from t where"), Not(HasSubstr("TAIL")))));

  // An error met while stepping, not while preparing.
  TnQueryPtr query = connection.Execute(
      "select case when v = 2 then abs(-9223372036854775807 - 1) else v end as n "
      "from (select 1 as v union all select 2)",
      {});
  EXPECT_EQ(query->AsInteger(0), 1);
  EXPECT_THAT([&] { query->Next(); },
              ThrowsMessage<EDatabaseError>(
                  AllOf(HasSubstr("integer overflow"), HasSubstr("select case when v = 2"))));
}

TEST(SqliteConnection, RunsOneStatementPerCall) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec("create table t (x integer); insert into t values (1);");
  Connection& connection = fixture.Open();
  EXPECT_THAT([&] { connection.Execute("select 1; select 2", {}); },
              ThrowsMessage<EDatabaseError>(HasSubstr("one statement")));
  EXPECT_NO_THROW(connection.Execute("select 1;  -- done\n /* end */ ;", {}));
  EXPECT_THROW(connection.Execute("  -- nothing\n", {}), EDatabaseError);
  EXPECT_THROW(connection.Execute(std::string("select 1\0 delete from t", 23), {}), EDatabaseError);
}

TEST(SqliteConnection, TraceShowsTheTextAndEachValueAsTheDatabaseReceivesIt) {
  nrwtest::FixtureDatabase fixture(false);
  Connection& connection = fixture.Open();
  std::vector<StatementTrace> traced;
  connection.SetTrace([&](const StatementTrace& statement) { traced.push_back(statement); });

  const std::string sql = "select :pData, :pFim, :n, :x, :s, :e, :pData";
  connection.Execute(sql, {{"pData", Variant::FromDateTime(EncodeDate(2024, 3, 1))},
                           {"pFim", Variant::FromDateTime(EndOfTheMonth(EncodeDate(2024, 3, 1)))},
                           {"n", Variant(42)},
                           {"x", Variant(1.5)},
                           {"s", Variant("O'Brien")},
                           {"e", Variant()}});
  connection.Execute("select 1", {});

  ASSERT_EQ(traced.size(), 2u);
  EXPECT_EQ(traced[0].sql, sql);
  EXPECT_THAT(
      traced[0].params,
      ElementsAre(Pair("pData", "2024-03-01"), Pair("pFim", "2024-03-31 23:59:59.999"),
                  Pair("n", "42"), Pair("x", "1.5"), Pair("s", "O'Brien"), Pair("e", "NULL")));
  EXPECT_EQ(traced[1].sql, "select 1");
  EXPECT_TRUE(traced[1].params.empty());
}

TEST(SqliteConnection, TracedDateTimeIsTheValueTheStatementSees) {
  nrwtest::FixtureDatabase fixture(false);
  Connection& connection = fixture.Open();
  TnQueryPtr query = connection.Execute(
      "select :d", {{"d", Variant::FromDateTime(EncodeDateTime(2024, 3, 31, 23, 59, 59, 999))}});
  EXPECT_EQ(query->AsString(0), "2024-03-31 23:59:59.999");
}

// What each reading of each cell gives, value or error, row after row to the end; the
// first `columns` columns.
std::vector<std::string> ReadEveryWay(TnQuery& query, int columns) {
  std::vector<std::string> seen;
  const auto read = [&](auto&& get) {
    try {
      seen.push_back(get());
    } catch (const Exception& error) {
      seen.push_back(std::string("error: ") + error.what());
    }
  };
  for (int i = 0; i < columns; ++i)
    seen.push_back(query.FieldName(i));
  for (; !query.Eof(); query.Next()) {
    for (int i = 0; i < columns; ++i) {
      read([&] { return std::string(query.IsNull(i) ? "null" : "not null"); });
      read([&] { return std::to_string(query.AsInteger(i)); });
      read([&] { return std::to_string(query.AsFloat(i)); });
      read([&] { return query.AsString(i); });
      read([&] { return std::to_string(query.AsDateTime(i)); });
      read([&] {
        const Variant value = query.AsVariant(i);
        return std::to_string(static_cast<int>(value.kind())) + ":" + value.AsString();
      });
    }
  }
  read([&] { return std::to_string(query.AsInteger(0)); });  // past the end
  return seen;
}

class SqliteReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_.Exec(
        "create table t (id integer, amount numeric(15,2), name varchar(20), day date, "
        "stamp date, other);"
        "insert into t values (1, 1234.56, 'Ana', '2024-03-15', '2024-03-31 23:59:59.999', "
        "'abc');"
        "insert into t values (2, null, null, null, null, null);"
        "insert into t values (3, 7, '12', '2024-02-29', 45000.5, 2.5);");
    connection_ = &fixture_.Open();
    connection_->SetTrace([&](const StatementTrace& statement) { traced_.push_back(statement); });
  }

  // random() differs on every run of the statement: equal values show the result was reused.
  TnQueryPtr Rows() {
    return connection_->Execute(
        "select id, amount as Amount, name, day, stamp, other, random() as r from t "
        "where id >= :from order by id",
        {{"from", Variant(1)}});
  }

  nrwtest::FixtureDatabase fixture_{false};
  Connection* connection_ = nullptr;
  std::vector<StatementTrace> traced_;
};

TEST_F(SqliteReuseTest, ReusedAnswerReadsLikeAFreshOne) {
  connection_->BeginRead();
  const std::vector<std::string> first = ReadEveryWay(*Rows(), 7);
  EXPECT_EQ(ReadEveryWay(*Rows(), 7), first) << "the same random(): not run again";
  const std::vector<std::string> reused = ReadEveryWay(*Rows(), 6);
  connection_->EndRead();

  TnQueryPtr fresh = Rows();
  EXPECT_EQ(ReadEveryWay(*fresh, 6), reused);
  EXPECT_NE(ReadEveryWay(*Rows(), 7), first) << "run again after EndRead";
  EXPECT_EQ(traced_.size(), 5u) << "every call is traced";
  // The readings cover NULLs, texts, numbers, dates and conversion errors.
  EXPECT_THAT(reused, ::testing::Contains(HasSubstr("error: ")));
  EXPECT_THAT(reused, ::testing::Contains("null"));
}

TEST_F(SqliteReuseTest, ReusedAnswerWalksAndSearchesLikeAStreamedOne) {
  connection_->BeginRead();
  TnQueryPtr streamed = Rows();
  std::string streamedError;
  streamed->Next();
  try {
    streamed->First();
  } catch (const Exception& error) {
    streamedError = error.what();
  }
  ASSERT_FALSE(streamedError.empty());
  while (!streamed->Eof())
    streamed->Next();

  TnQueryPtr reused = Rows();
  reused->Next();
  EXPECT_THAT([&] { reused->First(); }, ThrowsMessage<Exception>(streamedError));
  EXPECT_THROW(reused->Locate({Variant(2)}), Exception) << "search needs CDS";

  TnQueryPtr buffered = Rows();
  TnQuery& cds = CDS(buffered);
  ASSERT_TRUE(cds.Locate({Variant(3)}));
  EXPECT_EQ(cds.AsString(cds.FieldIndex("name")), "12");
  EXPECT_EQ(cds.AsDateTime(cds.FieldIndex("day")), EncodeDate(2024, 2, 29));
  ASSERT_TRUE(cds.Locate({Variant(2), Variant()}));
  EXPECT_TRUE(cds.IsNull(cds.FieldIndex("Amount")));
  EXPECT_FALSE(cds.Locate({Variant(4)}));
  cds.First();
  EXPECT_EQ(cds.AsInteger(0), 1);
  EXPECT_DOUBLE_EQ(cds.AsFloat(1), 1234.56);
  EXPECT_EQ(traced_.size(), 3u);
}

}  // namespace
}  // namespace nrw
