// A run's stop token: the first reason asked stays, a read connection's token stops with
// its run's, a wait on it ends as soon as it flips (from another thread or a signal
// handler), and ThrowIfInterrupted asks the token of the run the calling thread works for.
// On a real connection: a stop ends the statement running and every row and statement
// after it.
#include "nrw/StopToken.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include "nrw/Connection.h"
#include "nrw/Interrupt.h"
#include "support/FixtureDatabase.h"

namespace nrw {
namespace {

using namespace std::chrono_literals;

// Counts to a billion: minutes of work, unless stopped.
constexpr const char* kEndlessCount =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
    "SELECT count(*) FROM c";

bool Readable(int descriptor) {
  pollfd wait{descriptor, POLLIN, 0};
  return ::poll(&wait, 1, 0) == 1;
}

TEST(StopToken, KeepsTheFirstReasonAndStopsTheTokensMadeUnderIt) {
  const auto run = std::make_shared<StopToken>();
  const StopToken reader(run);
  EXPECT_FALSE(run->Requested());
  EXPECT_FALSE(reader.Requested());
  for (const int descriptor : reader.Descriptors())
    EXPECT_FALSE(Readable(descriptor));

  run->Request(0);  // no reason is no request
  EXPECT_FALSE(run->Requested());
  run->Request(SIGTERM);
  run->Request(SIGINT);
  EXPECT_EQ(run->Reason(), SIGTERM);
  EXPECT_EQ(reader.Reason(), SIGTERM);
  ASSERT_EQ(reader.Descriptors().size(), 2u);
  EXPECT_TRUE(Readable(reader.Descriptors()[1])) << "the run's descriptor wakes a reader's wait";
  try {
    reader.ThrowIfRequested();
    ADD_FAILURE() << "no EInterrupted";
  } catch (const EInterrupted& error) {
    EXPECT_EQ(error.Signal(), SIGTERM);
  }

  // The other way round: stopping the readers leaves the run going.
  const auto other = std::make_shared<StopToken>();
  StopToken otherReader(other);
  otherReader.Request(StopToken::kCancelled);
  EXPECT_EQ(otherReader.Reason(), StopToken::kCancelled);
  EXPECT_FALSE(other->Requested());
  EXPECT_NO_THROW(other->ThrowIfRequested());
}

TEST(StopToken, AWaitEndsWhenAnotherThreadOrASignalHandlerAsks) {
  StopToken token;
  EXPECT_FALSE(token.WaitFor(20ms)) << "nothing asked: the wait takes its time";
  // Far longer than the test may take, unless the request ends it.
  auto waiter = std::async(std::launch::async, [&] { return token.WaitFor(1h); });
  token.Request(SIGINT);
  ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(waiter.get());

  static StopToken* handled = nullptr;
  StopToken signalled;
  handled = &signalled;
  struct sigaction action {
  }, previous{};
  action.sa_handler = [](int signal) { handled->Request(signal); };
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, &previous);
  std::raise(SIGUSR1);
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(signalled.Reason(), SIGUSR1);
  EXPECT_TRUE(signalled.WaitFor(1h));
}

TEST(StopToken, EachThreadAsksTheTokenOfTheRunItWorksFor) {
  EXPECT_EQ(CurrentStopToken(), nullptr);
  EXPECT_NO_THROW(ThrowIfInterrupted());
  StopToken command, served;
  const ProcessStopScope process(command);
  {
    const StopScope scope(served);
    EXPECT_EQ(CurrentStopToken(), &served);
    command.Request(SIGTERM);
    EXPECT_NO_THROW(ThrowIfInterrupted()) << "this thread works for another run";
    // Any other thread works for the command's run.
    auto other = std::async(std::launch::async, [] { return CurrentStopToken(); });
    EXPECT_EQ(other.get(), &command);
  }
  EXPECT_EQ(CurrentStopToken(), &command);
  EXPECT_THROW(ThrowIfInterrupted(), EInterrupted);
}

TEST(StopToken, EndsTheRunningStatementAndEveryRowAfterIt) {
  nrwtest::FixtureDatabase fixture(false);
  Connection& connection = fixture.Open();
  const TnQueryPtr rows = connection.Execute(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10) "
      "SELECT x FROM c",
      {});
  rows->Next();
  EXPECT_EQ(rows->AsInteger(0), 2);

  // The statement starts before the stop is asked (the trace is its last step before).
  std::promise<void> started;
  connection.SetTrace([&](const StatementTrace&) { started.set_value(); });
  auto endless = std::async(std::launch::async, [&] { connection.Execute(kEndlessCount, {}); });
  started.get_future().wait();
  connection.Stop()->Request(SIGTERM);
  ASSERT_EQ(endless.wait_for(30s), std::future_status::ready) << "the statement ran on";
  try {
    endless.get();
    ADD_FAILURE() << "the statement ran to its end";
  } catch (const EInterrupted& error) {
    EXPECT_EQ(error.Signal(), SIGTERM);
  }
  connection.SetTrace(nullptr);
  EXPECT_THROW(rows->Next(), EInterrupted);
  EXPECT_THROW(connection.Execute("SELECT 1", {}), EInterrupted);
}

}  // namespace
}  // namespace nrw
