// The PostgreSQL connection against a server started for the tests (scripts/with-postgres.sh
// puts its URI in NRW_TEST_PG; without it every test here is skipped): values read by their
// server types, parameters compared with DATE columns as on SQLite, results streamed in
// batches while other statements run, errors with SQLSTATE, kind and statement, one
// read-only snapshot per run, the statement timeout, the run's stop (also while the server
// hangs, and while connecting to one that never answers), the trace of what was sent and
// the plans of statements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Postgres.h"
#include "nrw/StopToken.h"
#include "sql/PgConnection.h"
#include "support/HangingServer.h"

namespace nrw {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::Property;
using ::testing::Throws;
using ::testing::ThrowsMessage;
using namespace std::chrono_literals;

// Compares the error's kind, because the SQLSTATE cannot always decide: 57014 stands for a timeout
// and for a cancel request alike.
auto OfKind(EDatabaseError::Kind kind) {
  return Property(&EDatabaseError::GetKind, Eq(kind));
}

// A writable connection of the test's own, and a schema of its own in the database.
class PgConnectionTest : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT here keeps the test body from running, but TearDown still runs;
  // writer_ is null after a skip.
  void SetUp() override {
    const char* uri = std::getenv("NRW_TEST_PG");
    if (!uri || !*uri)
      GTEST_SKIP() << "NRW_TEST_PG is not set (run through scripts/with-postgres.sh)";
    // Some tests append further settings with an ampersand, so the URI must already have a query
    // part after a question mark.
    uri_ = uri;
    // The writer is a plain libpq session, apart from the connections under test, which refuse
    // writes. PQconnectdb reports failure only through the status, so it has to be asked.
    writer_.reset(PQconnectdb(uri_.c_str()));
    ASSERT_EQ(PQstatus(writer_.get()), CONNECTION_OK) << PQerrorMessage(writer_.get());
    // The process id keeps test processes that share a server apart; the DROP below clears what an
    // earlier process with the same id may have left.
    schema_ = "nrw_test_" + std::to_string(getpid());
    Write("SET client_min_messages = warning");
    Write("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_);
    // nextval on this sequence is a write made from a plain SELECT, which the read-only tests
    // need.
    Write("CREATE SEQUENCE " + Table("s"));
    // The expected counts and sums come from these rows: two dates, one NULL date that no
    // comparison matches, and v adding up to 35.35. Tests that insert a fourth row do so through
    // the writer.
    Write("CREATE TABLE " + Table("t") + " (d DATE, n INTEGER, v NUMERIC(15,2)); INSERT INTO " +
          Table("t") +
          " VALUES ('2025-01-31', 1, 10.10), ('2025-02-01', 2, 20.25), (NULL, 3, 5.00)");
  }
  void TearDown() override {
    if (writer_)
      Write("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
  }

  // The connection string of the test's server, its sessions named for this test, so
  // that WaitForSleepers counts only them.
  std::string Tagged() const { return uri_ + "&application_name=" + schema_; }

  // Waits (at most 20 s) until `count` sessions of Tagged() sleep in pg_sleep.
  bool WaitForSleepers(int count) {
    // pg_stat_activity shows this wait event only while the session is inside pg_sleep, so a
    // positive answer proves that the statement has reached the server and is running.
    const std::string sql =
        "select count(*) from pg_stat_activity where wait_event = 'PgSleep' and "
        "application_name = '" +
        schema_ + "'";
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(writer_.get(), sql.c_str()),
                                                           &PQclear);
      if (PQresultStatus(result.get()) == PGRES_TUPLES_OK &&
          std::stoi(PQgetvalue(result.get(), 0, 0)) >= count)
        return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // A connection string for the test's server through `server` (user and database as in
  // NRW_TEST_PG), and the server's socket file.
  std::string Through(const nrwtest::HangingServer& server, const std::string& extra = "") {
    // The client reaches the database over TCP by way of the hanging server, while the writer
    // keeps its direct session and can still watch pg_stat_activity.
    return "host=127.0.0.1 port=" + std::to_string(server.Port()) +
           " user=" + PQuser(writer_.get()) + " dbname=" + PQdb(writer_.get()) +
           " application_name=" + schema_ + " " + extra;
  }
  std::string SocketFile() const {
    // libpq answers PQhost with the socket's directory only if the writer came in through a Unix
    // socket, so the tests built on this need NRW_TEST_PG to name one. The file name is
    // PostgreSQL's own pattern, for example .s.PGSQL.5432.
    return std::string(PQhost(writer_.get())) + "/.s.PGSQL." + PQport(writer_.get());
  }

  void Write(const std::string& sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(writer_.get(), sql.c_str()),
                                                         &PQclear);
    // PGRES_COMMAND_OK is given for statements without rows, so a SELECT sent through Write would
    // fail. The ASSERT leaves Write only; the calling test goes on.
    ASSERT_EQ(PQresultStatus(result.get()), PGRES_COMMAND_OK) << PQerrorMessage(writer_.get());
  }
  std::string Table(const std::string& name) const { return schema_ + "." + name; }

  std::string uri_;
  std::string schema_;
  // A function pointer as deleter has no usable default, so it must be given here even while there
  // is no session.
  std::unique_ptr<PGconn, decltype(&PQfinish)> writer_{nullptr, &PQfinish};
};

TEST_F(PgConnectionTest, ValuesAreReadByTheirServerTypes) {
  const auto connection = OpenPostgres(uri_);
  // The casts fix the server type of each column. The 18 digits of big are more than a double can
  // hold, and b is past 32 bits, so a detour through a smaller type would show.
  TnQueryPtr row = connection->Execute(
      "select 7::int4 i, 9000000000::int8 b, 1234567890123456.78::numeric(18,2) big, "
      "5.00::numeric(15,2) whole, 0.10::numeric v, 1.5::float8 f, true flag, "
      "DATE '2025-01-31' d, TIMESTAMP '2025-01-31 23:59:59.999999' ts, 'Ação'::varchar s, "
      "NULL::numeric nn, NULL::date nd",
      {});
  ASSERT_FALSE(row->Eof());
  EXPECT_EQ(row->FieldName(0), "i");
  EXPECT_EQ(row->AsInteger(0), 7);
  EXPECT_EQ(row->AsInteger(1), 9000000000);
  // Numeric keeps its exact digits; an integral one reads as a whole number, as on SQLite.
  EXPECT_EQ(row->AsString(2), "1234567890123456.78");
  EXPECT_EQ(row->AsVariant(3).kind(), Variant::Kind::Integer);
  EXPECT_EQ(row->AsString(3), "5");
  EXPECT_EQ(row->AsString(4), "0.1");
  EXPECT_DOUBLE_EQ(row->AsFloat(4), 0.1);
  EXPECT_EQ(row->AsVariant(4).kind(), Variant::Kind::Number);
  EXPECT_DOUBLE_EQ(row->AsFloat(5), 1.5);
  EXPECT_EQ(row->AsInteger(6), 1);
  EXPECT_EQ(row->AsString(7), "2025-01-31");
  EXPECT_EQ(row->AsDateTime(7), EncodeDate(2025, 1, 31));
  // The microseconds are cut to milliseconds, not rounded: rounding .999999 up would give midnight
  // of 1 February.
  EXPECT_EQ(row->AsString(8), "2025-01-31 23:59:59.999");
  EXPECT_EQ(FormatIsoDateTime(row->AsDateTime(8)), "2025-01-31 23:59:59.999");
  EXPECT_EQ(row->AsString(9), "Ação");
  EXPECT_TRUE(row->IsNull(10));
  // NULL reads as zero in numbers and dates, so only IsNull tells it from a stored zero.
  EXPECT_EQ(row->AsFloat(10), 0.0);
  EXPECT_EQ(row->AsDateTime(11), 0);
  EXPECT_THAT([&] { row->AsDateTime(0); }, ThrowsMessage<EConvertError>(HasSubstr("'7'")));
  row->Next();
  EXPECT_TRUE(row->Eof());
}

TEST_F(PgConnectionTest, ParametersAndLiteralsCompareWithDateColumnsAsOnSqlite) {
  const auto connection = OpenPostgres(uri_);
  const TDateTime jan31 = EncodeDate(2025, 1, 31);
  // The day's last millisecond, 23:59:59.999, as a fraction of the day. Were the parameter cut to
  // a date for the comparison, d >= :p would also match 31 January and count 2 instead of 1.
  const TDateTime lastMoment = jan31 + 86399999.0 / 86400000.0;
  const struct {
    std::string condition;
    Variant value;
    int64_t count;
  } cases[] = {
      {"d > :p", Variant::FromDateTime(jan31), 1},
      {"d >= :p", Variant::FromDateTime(jan31), 2},
      {"d > :p", Variant::FromDateTime(lastMoment), 1},
      {"d >= :p", Variant::FromDateTime(lastMoment), 1},
      {"d between DATE '2025-01-01' and :p", Variant::FromDateTime(lastMoment), 1},
      {"(d >= :p or d is null)", Variant::FromDateTime(lastMoment), 2},
      {"n = :p", Variant("2"), 1},
      {"n <= :p", Variant(int64_t{2}), 2},
      {"v = :p", Variant(20.25), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition + " with " + c.value.AsString());
    TnQueryPtr count = connection->Execute(
        "select count(*) from " + Table("t") + " where " + c.condition, {{"p", c.value}});
    EXPECT_EQ(count->AsInteger(0), c.count);
  }
  // The same moment written into the SQL must compare as the bound one does: only 31 January lies
  // at or before it.
  TnQueryPtr literal = connection->Execute("select count(*) from " + Table("t") + " where d <= " +
                                               connection->DateTimeLiteral(lastMoment),
                                           {});
  EXPECT_EQ(literal->AsInteger(0), 1);
}

TEST_F(PgConnectionTest, ResultsStreamInBatchesWhileOtherStatementsRun) {
  const auto connection = OpenPostgres(uri_);
  connection->BeginRead();
  // The outer result stays open while the inner statements run, shortly before and shortly after
  // row 2000. Sum and count then show that no row was lost or read twice.
  TnQueryPtr outer =
      connection->Execute("select g from generate_series(1, :n) g order by g", {{"n", 5000}});
  int64_t sum = 0, rows = 0;
  for (; !outer->Eof(); outer->Next()) {
    sum += outer->AsInteger(0);
    ++rows;
    if (rows == 1999 || rows == 2001) {
      TnQueryPtr inner = connection->Execute("select sum(v) from " + Table("t"), {});
      EXPECT_EQ(inner->AsString(0), "35.35");
    }
  }
  EXPECT_EQ(rows, 5000);
  EXPECT_EQ(sum, 5000 * 5001 / 2);
  EXPECT_THAT([&] { outer->First(); }, ThrowsMessage<Exception>(HasSubstr("CDS")));
  outer.reset();
  connection->EndRead();
}

TEST_F(PgConnectionTest, ErrorsCarryTheSqlStateTheServersMessageAndTheStatement) {
  const auto connection = OpenPostgres(uri_);
  const struct {
    std::string sql;
    std::string state, message;
  } cases[] = {
      {"selec 1", "[42601]", "syntax error"},
      {"select 1 / (n - n) from " + Table("t"), "[22012]", "division by zero"},
      {"select no_such_column from " + Table("t"), "[42703]", "no_such_column"},
      {"select 1; select 2", "[42601]", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_THAT(
        [&] {
          // Some errors come only with the rows: n - n is zero for stored values alone, so the
          // division fails while the statement runs. Reading to the end catches the error wherever
          // it is raised.
          TnQueryPtr query = connection->Execute(c.sql, {});
          for (; !query->Eof(); query->Next()) {
          }
        },
        ThrowsMessage<EDatabaseError>(AllOf(HasSubstr("PostgreSQL " + c.state),
                                            HasSubstr(c.message), HasSubstr("\nSQL: " + c.sql))));
  }
}

TEST_F(PgConnectionTest, ARunReadsOneSnapshotAndTheServerRefusesWrites) {
  const auto connection = OpenPostgres(uri_);
  const std::string count = "select count(*) from " + Table("t");
  connection->BeginRead();
  EXPECT_EQ(connection->Execute(count, {})->AsInteger(0), 3);
  // Committed at once by the writer's session, yet the count inside the run must stay 3, because
  // its snapshot was taken before.
  Write("INSERT INTO " + Table("t") + " VALUES ('2025-03-01', 4, 1)");
  EXPECT_EQ(connection->Execute(count, {})->AsInteger(0), 3);
  const std::string write = "select nextval('" + Table("s") + "')";
  EXPECT_THAT([&] { connection->Execute(write, {}); },
              ThrowsMessage<EDatabaseError>(AllOf(HasSubstr("[25006]"), HasSubstr("read-only"))));
  EXPECT_ANY_THROW(connection->EndRead());  // the failed statement aborted the transaction
  // With the transaction over, the next statement sees the fourth row, which also shows that the
  // session survived the error.
  EXPECT_EQ(connection->Execute(count, {})->AsInteger(0), 4);
  // Outside a run's transaction too, the session writes nothing.
  EXPECT_THAT([&] { connection->Execute(write, {}); },
              ThrowsMessage<EDatabaseError>(HasSubstr("[25006]")));
}

TEST_F(PgConnectionTest, TheStatementTimeoutCancelsALongStatement) {
  PostgresOptions options;
  options.statementTimeoutMs = 100;
  const auto connection = OpenPostgres(uri_, options);
  EXPECT_THAT(
      [&] { connection->Execute("select pg_sleep(10)", {}); },
      ThrowsMessage<EDatabaseError>(AllOf(HasSubstr("[57014]"), HasSubstr("statement timeout"))));
  // The second call on the same connection shows that the session outlives a timeout, and that the
  // error's kind is TimedOut although the SQLSTATE is that of a cancelled statement.
  EXPECT_THAT([&] { connection->Execute("select pg_sleep(10)", {}); },
              Throws<EDatabaseError>(OfKind(EDatabaseError::Kind::TimedOut)));
  // Without the option, a timeout the server sets for the session stays in force.
  const auto preset = OpenPostgres(uri_ + "&options=-cstatement_timeout%3D100");
  EXPECT_THAT([&] { preset->Execute("select pg_sleep(10)", {}); },
              ThrowsMessage<EDatabaseError>(HasSubstr("[57014]")));
}

TEST_F(PgConnectionTest, AStatementCancelledOnTheServerIsACancelledError) {
  const auto connection = OpenPostgres(Tagged());
  // The pid is asked before the long statement starts, as the connection is busy from then on.
  const int64_t pid = connection->Execute("select pg_backend_pid()", {})->AsInteger(0);
  auto running = std::async(std::launch::async,
                            [&] { connection->Execute("select pg_sleep(30) cancelled", {}); });
  ASSERT_TRUE(WaitForSleepers(1));
  // Wrapped in a DO block because pg_cancel_backend called by SELECT would return a row, which
  // Write takes for a failure.
  Write("do $$ begin perform pg_cancel_backend(" + std::to_string(pid) + "); end $$");
  ASSERT_EQ(running.wait_for(20s), std::future_status::ready);
  EXPECT_THAT([&] { running.get(); },
              Throws<EDatabaseError>(
                  AllOf(OfKind(EDatabaseError::Kind::Cancelled),
                        Property(&EDatabaseError::Details,
                                 testing::Field(&EDatabaseError::Parts::sqlState, Eq("57014"))))));
  EXPECT_EQ(connection->Execute("select 1", {})->AsInteger(0), 1);
}

TEST_F(PgConnectionTest, TheRunsStopEndsItsRunningStatementAndANewRunGoesOn) {
  const auto connection = OpenPostgres(Tagged());
  auto running = std::async(std::launch::async,
                            [&] { connection->Execute("select pg_sleep(30) stopped", {}); });
  ASSERT_TRUE(WaitForSleepers(1));
  connection->Stop()->Request(SIGTERM);
  ASSERT_EQ(running.wait_for(20s), std::future_status::ready) << "the statement ran on";
  // A plain try, because the test also needs the signal number carried by the exception, and a
  // normal return must count as a failure.
  try {
    running.get();
    ADD_FAILURE() << "the statement was not stopped";
  } catch (const EInterrupted& error) {
    EXPECT_EQ(error.Signal(), SIGTERM);
  }
  // The next run, with a token of its own, reads on the same session.
  connection->SetStopToken(std::make_shared<StopToken>());
  connection->BeginRead(2);
  EXPECT_EQ(connection->Execute("select count(*) from " + Table("t"), {})->AsInteger(0), 3);
  connection->EndRead();
}

TEST_F(PgConnectionTest, AStopWhileConnectingToAServerThatNeverAnswersEndsAtOnce) {
  nrwtest::HangingServer server(SocketFile());
  // Frozen before the connection begins, so the client's first message is held and the handshake
  // gets no answer.
  server.Freeze();
  const auto stop = std::make_shared<StopToken>();
  auto connecting =
      std::async(std::launch::async, [&] { OpenPostgres(Through(server), {}, stop); });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Held bytes prove that the client has sent its opening and is waiting for the reply. A stop
  // asked earlier might be seen before connecting began and would test something else.
  while (server.BytesHeld() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_GT(server.BytesHeld(), 0u) << "the connection never reached the server";
  stop->Request(SIGINT);
  const bool ended = connecting.wait_for(5s) == std::future_status::ready;
  // The future's destructor waits for the thread, so a connection that went on must be broken
  // before the ASSERT may leave the test.
  if (!ended)
    server.Sever();  // so that the test ends
  ASSERT_TRUE(ended) << "connecting went on after the stop";
  EXPECT_THROW(connecting.get(), EInterrupted);
}

TEST_F(PgConnectionTest, ConnectingToAServerThatNeverAnswersGivesUpAtTheTimeout) {
  nrwtest::HangingServer server(SocketFile());
  server.Freeze();
  // No stop token is given: only connect_timeout, 2 s here, can end the wait, and 20 s leave ample
  // room.
  auto connecting =
      std::async(std::launch::async, [&] { OpenPostgres(Through(server, "connect_timeout=2")); });
  const bool ended = connecting.wait_for(20s) == std::future_status::ready;
  if (!ended)
    server.Sever();
  ASSERT_TRUE(ended) << "no end to connecting";
  EXPECT_THAT([&] { connecting.get(); },
              ThrowsMessage<Exception>(HasSubstr("Cannot connect to the PostgreSQL server")));
}

TEST_F(PgConnectionTest, AStopWhileTheServerHangsEndsTheRunWithinItsGrace) {
  nrwtest::HangingServer server(SocketFile());
  const auto stop = std::make_shared<StopToken>();
  const auto connection = OpenPostgres(Through(server), {}, stop);
  connection->BeginRead();
  // Only after BeginRead, so that the session and its transaction stand and the hang hits the
  // statement.
  server.Freeze();
  auto running = std::async(std::launch::async, [&] {
    connection->Execute("select count(*) from " + Table("t"), {})->Eof();
  });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (server.BytesHeld() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_GT(server.BytesHeld(), 0u) << "the statement never reached the server";
  // Measured from before the request, so the limit below covers the whole stop. The wait allows 10
  // s beyond the grace and the limit only 5, so a late end is told apart from none.
  const auto asked = std::chrono::steady_clock::now();
  stop->Request(SIGTERM);
  // The cancel request is held too: only the grace ends the wait.
  const bool ended = running.wait_for(pg::PgSession::kStopGrace + 10s) == std::future_status::ready;
  if (!ended)
    server.Sever();
  ASSERT_TRUE(ended) << "the run waited on for the hung server";
  EXPECT_LT(std::chrono::steady_clock::now() - asked, pg::PgSession::kStopGrace + 5s);
  EXPECT_THROW(running.get(), EInterrupted);
  // The session was given up: ending the run waits for nothing more.
  EXPECT_THROW(connection->EndRead(), EInterrupted);
}

TEST_F(PgConnectionTest, AServerThatGoesAwayIsAConnectionLost) {
  nrwtest::HangingServer server(SocketFile());
  const auto connection = OpenPostgres(Through(server));
  auto running = std::async(std::launch::async,
                            [&] { connection->Execute("select pg_sleep(30) severed", {}); });
  ASSERT_TRUE(WaitForSleepers(1));
  server.Sever();
  ASSERT_EQ(running.wait_for(20s), std::future_status::ready);
  EXPECT_THAT([&] { running.get(); },
              Throws<EDatabaseError>(OfKind(EDatabaseError::Kind::ConnectionLost)));
}

TEST_F(PgConnectionTest, AnnouncedStatementsRunOnReadSessionsOfTheRunsSnapshot) {
  const auto connection = OpenPostgres(Tagged());
  const std::string count = "select count(*) from " + Table("t");
  connection->BeginRead(4);
  EXPECT_EQ(connection->ReadConnectionCount(), 4);
  // Comes after the snapshot and before the announcement: a read session with a snapshot of its
  // own would count 4.
  Write("INSERT INTO " + Table("t") + " VALUES ('2025-03-01', 4, 1)");
  // Sleeping 0.2 s gives WaitForSleepers, which asks every 20 ms, about ten chances to see it.
  const std::string readerPid = "select pg_backend_pid() as announced, pg_sleep(0.2)";
  connection->Announce({{count, {}}, {readerPid, {}}});
  // Asked only once a read session runs it; one not taken yet would run on the run's own.
  ASSERT_TRUE(WaitForSleepers(1));
  EXPECT_EQ(connection->Execute(count, {})->AsInteger(0), 3);
  // Different process ids prove that the announced statement ran on another session; a statement
  // not announced runs on the run's own.
  const int64_t own = connection->Execute("select pg_backend_pid()", {})->AsInteger(0);
  EXPECT_NE(connection->Execute(readerPid, {})->AsInteger(0), own);
  connection->EndRead();
  EXPECT_EQ(connection->Execute(count, {})->AsInteger(0), 4);
}

TEST_F(PgConnectionTest, AReadSessionsErrorIsRaisedWhereItsStatementIsAsked) {
  const auto connection = OpenPostgres(uri_);
  connection->BeginRead(2);
  const std::string failing = "select 1 / (n - n) from " + Table("t");
  // The failing statement may have failed long before it is asked for; its error must wait until
  // then and leave the result of select 1 intact.
  connection->Announce({{"select 1", {}}, {failing, {}}});
  EXPECT_EQ(connection->Execute("select 1", {})->AsInteger(0), 1);
  EXPECT_THAT(
      [&] { connection->Execute(failing, {})->AsInteger(0); },
      ThrowsMessage<EDatabaseError>(AllOf(HasSubstr("[22012]"), HasSubstr("division by zero"),
                                          HasSubstr("\nSQL: select 1 / (n - n)"))));
}

TEST_F(PgConnectionTest, TheRunsStopCancelsTheStatementsOfTheReadSessions) {
  const auto connection = OpenPostgres(Tagged());
  connection->BeginRead(2);
  // The first sleep is asked for by the thread, the second only announced. With a stop that
  // reached just the asked statement, ending the run would wait out the rest of the 30 s.
  connection->Announce({{"select pg_sleep(30) a", {}}, {"select pg_sleep(30) b", {}}});
  auto running = std::async(std::launch::async,
                            [&] { connection->Execute("select pg_sleep(30) a", {})->Next(); });
  // Both sleep: the second, never asked for, on a read session.
  ASSERT_TRUE(WaitForSleepers(2));
  const auto asked = std::chrono::steady_clock::now();
  connection->Stop()->Request(SIGTERM);
  ASSERT_EQ(running.wait_for(20s), std::future_status::ready);
  EXPECT_THROW(running.get(), EInterrupted);
  EXPECT_THROW(connection->EndRead(), EInterrupted);
  // Both sleeps were cancelled: the pool's end does not wait for the second.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 20s);
}

TEST_F(PgConnectionTest, TheTraceRecordsWhatWasSentWithTheNumberedValues) {
  const auto connection = OpenPostgres(uri_);
  std::vector<StatementTrace> traced;
  connection->SetTrace([&](const StatementTrace& trace) { traced.push_back(trace); });
  // p occurs twice and is sent once: numbers follow first appearance, so both places get $1 and q
  // gets $2.
  connection->Execute("select count(*) from " + Table("t") + " where d > :p or n = :q or d < :p",
                      {{"p", Variant::FromDateTime(EncodeDate(2025, 2, 1))}, {"q", 3}});
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].sql,
            "select count(*) from " + Table("t") + " where d > $1 or n = $2 or d < $1");
  EXPECT_THAT(traced[0].params, ElementsAre(Pair("$1", "2025-02-01"), Pair("$2", "3")));
}

// A plan is asked for without a cursor, with the values bound as a run binds them: the
// server plans for those values, the steps below the first are indented under it, and
// nothing is traced, inside the run's read transaction or outside it.
TEST_F(PgConnectionTest, APlanShowsTheServersStepsForTheBoundValuesWithoutRunningIt) {
  const auto connection = OpenPostgres(uri_);
  std::vector<StatementTrace> traced;
  connection->SetTrace([&](const StatementTrace& trace) { traced.push_back(trace); });
  // The join of the table with itself gives a plan of known shape: a join step on top and two
  // scans below, at least three lines.
  const std::string sql = "select a.n, b.v from " + Table("t") + " a join " + Table("t") +
                          " b on b.n = a.n where a.d > :p";
  const std::vector<std::pair<std::string, Variant>> params = {
      {"p", Variant::FromDateTime(EncodeDate(2025, 2, 1))}};
  for (const bool inRead : {false, true}) {
    SCOPED_TRACE(inRead ? "in the read transaction" : "outside it");
    if (inRead)
      connection->BeginRead();
    const std::vector<std::string> plan = connection->Plan(sql, params);
    ASSERT_GE(plan.size(), 3u);
    EXPECT_THAT(plan[0], AllOf(HasSubstr("Join"), HasSubstr("cost=")));
    EXPECT_NE(plan[0][0], ' ');
    size_t scans = 0;
    for (size_t i = 1; i < plan.size(); ++i) {
      EXPECT_EQ(plan[i][0], ' ') << plan[i];
      if (plan[i].find("->  Seq Scan on t ") != std::string::npos)
        ++scans;
    }
    EXPECT_EQ(scans, 2u) << ::testing::PrintToString(plan);
    // The date stands in the plan as a literal instead of $1, which shows that the server planned
    // for this value.
    EXPECT_THAT(::testing::PrintToString(plan), HasSubstr("'2025-02-01'::date"));
    if (inRead)
      connection->EndRead();
  }
  EXPECT_TRUE(traced.empty());
  // A statement the server refuses is its error, as when it runs.
  EXPECT_THAT([&] { connection->Plan("select nothere from " + Table("t"), {}); },
              Throws<EDatabaseError>(
                  Property(&EDatabaseError::Details,
                           testing::Field(&EDatabaseError::Parts::sqlState, Eq("42703")))));
}

TEST_F(PgConnectionTest, AnUnreachableServerIsAClearError) {
  // A host that begins with a slash is a socket directory to libpq. This one does not exist, so
  // the attempt fails without any server.
  EXPECT_THAT([] { OpenPostgres("host=/nonexistent-nrw-socket-dir dbname=x connect_timeout=2"); },
              ThrowsMessage<Exception>(HasSubstr("Cannot connect to the PostgreSQL server")));
}

}  // namespace
}  // namespace nrw
