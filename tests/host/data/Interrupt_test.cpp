// Stopping a run from outside: a request interrupts the statement SQLite is running on the
// watched connection, and every later statement or row boundary raises EInterrupted until
// the request is cleared.
#include "nrw/Interrupt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "nrw/Connection.h"
#include "support/FixtureDatabase.h"

namespace nrw {
namespace {

// Counts to a billion: minutes of work, unless interrupted.
constexpr const char* kEndlessCount =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
    "SELECT count(*) FROM c";

TEST(Interrupt, StopsTheRunningStatementOfTheWatchedConnection) {
  nrwtest::FixtureDatabase fixture(false);
  Connection& connection = fixture.Open();
  const InterruptWatch watch(connection);
  std::thread asker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RequestInterrupt(SIGTERM);
  });
  try {
    connection.Execute(kEndlessCount, {});
    ADD_FAILURE() << "the statement ran to its end";
  } catch (const EInterrupted& error) {
    EXPECT_EQ(error.Signal(), SIGTERM);
  }
  asker.join();

  // Still asked: the next statement does not start, the first signal is the one kept.
  RequestInterrupt(SIGINT);
  EXPECT_EQ(InterruptSignal(), SIGTERM);
  EXPECT_THROW(connection.Execute("SELECT 1", {}), EInterrupted);
  ClearInterrupt();
  const TnQueryPtr one = connection.Execute("SELECT 1", {});
  EXPECT_EQ(one->AsInteger(0), 1);
}

TEST(Interrupt, StopsAtTheNextRowOfAResult) {
  nrwtest::FixtureDatabase fixture(false);
  Connection& connection = fixture.Open();
  const TnQueryPtr rows = connection.Execute(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10) "
      "SELECT x FROM c",
      {});
  rows->Next();
  EXPECT_EQ(rows->AsInteger(0), 2);
  RequestInterrupt(SIGINT);
  EXPECT_THROW(rows->Next(), EInterrupted);
  ClearInterrupt();
}

}  // namespace
}  // namespace nrw
