// The loader's session against a PostgreSQL server (NRW_TEST_PG, from
// scripts/with-postgres.sh; skipped without it): a stop (the run's token, or another
// session's failure) ends a statement that is waiting on the server at once, also on the
// server's side, and a session told to ignore the stop can
// still clean up; a failed statement raises the server's error with its SQLSTATE and
// statement, also inside a COPY.
#include "payroll/LoadSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/StopToken.h"

namespace nrwtest {
namespace {

using namespace std::chrono_literals;
using payroll::LoadSession;
using payroll::LoadStop;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

class PgLoadSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* uri = std::getenv("NRW_TEST_PG");
    if (!uri || !*uri)
      GTEST_SKIP() << "NRW_TEST_PG is not set (run through scripts/with-postgres.sh)";
    uri_ = uri;
  }

  // Waits (at most 30 s) until `observer` sees `pid` running a statement that begins with
  // `start`, or (`running` false) running none.
  static bool Seen(LoadSession& observer, const std::string& pid, const std::string& start,
                   bool running = true) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto rows = observer.Query("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid +
                                       " AND state = 'active' AND query LIKE '" + start + "%'");
      if ((rows.at(0).at(0) == "1") == running)
        return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  std::string uri_;
};

// Both stops a load knows: its run's stop token (a signal), and another session's failure.
TEST_F(PgLoadSessionTest, AStopEndsAWaitingStatementOnBothSidesAndCleaningUpStillWorks) {
  for (const bool byToken : {true, false}) {
    SCOPED_TRACE(byToken ? "the run's stop token" : "another session's failure");
    LoadStop observing;  // made outside the run's scope: it watches and never stops
    LoadSession observer(uri_, observing);
    nrw::StopToken token;
    const nrw::StopScope scope(token);
    LoadStop stop;
    LoadSession session(uri_, stop);
    const std::string pid = session.Query("SELECT pg_backend_pid()").at(0).at(0);

    std::exception_ptr raised;
    std::chrono::steady_clock::time_point ended;
    std::thread statement([&] {
      try {
        session.Exec("SELECT pg_sleep(60)");
      } catch (...) {
        raised = std::current_exception();
      }
      ended = std::chrono::steady_clock::now();
    });
    ASSERT_TRUE(Seen(observer, pid, "SELECT pg_sleep")) << "the statement never ran";
    const auto stopped = std::chrono::steady_clock::now();
    if (byToken)
      token.Request(SIGTERM);
    else
      stop.Abandon();
    statement.join();

    ASSERT_TRUE(raised);
    if (byToken) {
      EXPECT_THROW(std::rethrow_exception(raised), nrw::EInterrupted);
    } else {
      EXPECT_THROW(std::rethrow_exception(raised), payroll::ELoadAbandoned);
    }
    EXPECT_LT(ended - stopped, 5s);
    // Cancelled on the server too, not merely left behind by the client (which is still
    // connected: only the statement ended).
    EXPECT_TRUE(Seen(observer, pid, "SELECT pg_sleep", false)) << "still sleeping on the server";

    // Stopped, the session refuses new work until it is told to ignore the stop.
    EXPECT_ANY_THROW(session.Exec("SELECT 1"));
    session.IgnoreStopFor(10s);
    EXPECT_EQ(session.Query("SELECT 2").at(0).at(0), "2");
    // A new session for cleaning up connects although the stop stands.
    LoadSession cleaner(uri_, stop, 10s);
    EXPECT_EQ(cleaner.Query("SELECT 3").at(0).at(0), "3");
    // Past its deadline, a statement that does not end is cancelled and raises.
    cleaner.IgnoreStopFor(300ms);
    EXPECT_THAT([&] { cleaner.Exec("SELECT pg_sleep(30)"); },
                ThrowsMessage<nrw::Exception>(HasSubstr("did not answer in time")));
  }
}

TEST_F(PgLoadSessionTest, ErrorsCarryTheServersStateAndTheStatement) {
  LoadStop stop;
  LoadSession session(uri_, stop);
  EXPECT_THAT([&] { session.Exec("SELECT * FROM no_such_table_here"); },
              ThrowsMessage<nrw::EDatabaseError>(
                  AllOf(HasSubstr("[42P01]"), HasSubstr("SQL: SELECT * FROM no_such_table_here"))));
  // The second statement of a text fails after the first ran: its error is the one raised.
  EXPECT_THAT([&] { session.Exec("SELECT 1; SELECT 1/0"); },
              ThrowsMessage<nrw::EDatabaseError>(HasSubstr("[22012]")));
  EXPECT_TRUE(session.Usable());

  session.Exec("CREATE TEMPORARY TABLE t (i INTEGER NOT NULL)");
  // Text format, a NULL where NOT NULL: the server refuses the COPY as a whole.
  EXPECT_THAT([&] { session.Copy("COPY t FROM STDIN", "1\n\\N\n"); },
              ThrowsMessage<nrw::EDatabaseError>(HasSubstr("[23502]")));
  EXPECT_EQ(session.Query("SELECT count(*) FROM t").at(0).at(0), "0");
  session.Copy("COPY t FROM STDIN", "1\n2\n");
  EXPECT_EQ(session.Query("SELECT sum(i) FROM t").at(0).at(0), "3");
}

TEST_F(PgLoadSessionTest, AServerThatCannotBeReachedIsSaidSo) {
  LoadStop stop;
  EXPECT_THAT([&] { LoadSession("postgresql:///nrw?host=/nonexistent-folder&port=1", stop); },
              ThrowsMessage<nrw::Exception>(HasSubstr("PostgreSQL")));
}

}  // namespace
}  // namespace nrwtest
