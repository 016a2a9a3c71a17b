// The read connections of one run and a thread for each: announced statements start one per
// free connection, and each streams its rows into its own bounded channel until the run's
// reader asks for it. The reader asks for them in the order announced, each once it is done
// with the rows of those before it; the statement that must start soonest to be ready by
// then starts first: the longest first among those needed at about the same time. How
// long each takes, and how long the reader spends on its rows, come from the statement
// history when it knows every statement of the announcement, else from the weights the
// caller gave them. A statement the reader asks for before any connection took it is handed
// back to the reader to run itself, so the reader never waits for a connection that waits
// for it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/ResultChannel.h"
#include "data/ReusedResults.h"
#include "nrw/Connection.h"
#include "nrw/StatementHistory.h"
#include "nrw/StatementTimes.h"

namespace nrw {

class StatementPool {
 public:
  // Rows waiting to be read, per statement; and in all, past which no statement starts ahead
  // of the reader but the one it asks for next.
  static constexpr size_t kChannelBytes = size_t{4} << 20;
  static constexpr size_t kAheadBytes = size_t{32} << 20;

  // `readers` each hold a read transaction open on the run's snapshot and watch
  // `readerStop`. `history` (may be null) orders the statements and learns their times
  // when the pool ends.
  StatementPool(std::vector<std::unique_ptr<Connection>> readers,
                std::shared_ptr<StopToken> readerStop,
                std::shared_ptr<StatementHistory> history = nullptr,
                size_t channelBytes = kChannelBytes, size_t aheadBytes = kAheadBytes);
  // Stops what still runs, closes every connection, then records the times of the
  // statements that ran to their end in the history.
  ~StatementPool();
  StatementPool(const StatementPool&) = delete;
  StatementPool& operator=(const StatementPool&) = delete;

  void Announce(const std::vector<BoundStatement>& statements);
  int ReaderCount() const { return static_cast<int>(readers_.size()); }

  struct Taken {
    // Null when the caller runs the statement itself (no connection started it).
    std::shared_ptr<ResultChannel> channel;
    // The statement's figures, which its read connection fills in; null for a statement
    // the pool does not know or one announced again after itself.
    std::shared_ptr<StatementTimes> times;
    // The statement is announced again after this one: its rows are worth keeping. False
    // also for one the pool does not know.
    bool askedAgain = false;
  };
  // The first announced statement equal to `key` that was not taken yet, marked taken.
  Taken Take(const StatementKey& key);

 private:
  enum class State { kWaiting, kRunning, kRepeat, kCallerRuns };
  struct Entry {
    StatementKey key;
    State state = State::kWaiting;
    bool taken = false;
    std::shared_ptr<ResultChannel> channel;
    std::shared_ptr<StatementTimes> times;
    double priority = 0;    // the larger starts first: how late it would start, negated
    bool complete = false;  // its read connection read it to its end
  };

  void Work(Connection& reader, int number);
  Entry* NextWaiting();
  // With mutex_ held.
  void WakeHeldBack();
  void RecordHistory();

  const size_t channelBytes_;
  const size_t aheadBytes_;
  const std::shared_ptr<ChannelGroup> channels_;
  std::shared_ptr<StopToken> readerStop_;
  std::shared_ptr<StatementHistory> history_;
  std::vector<std::unique_ptr<Connection>> readers_;
  mutable std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<Entry> entries_;  // in announced order; a deque keeps them in place as it grows
  size_t waitingCount_ = 0;
  // A worker found a statement waiting that the bound on rows ahead held back; only then
  // does room in the channels, or the reader taking its next statement, wake the workers.
  bool heldBack_ = false;
  // When the reader is expected to be done with the statements announced so far, from its
  // start, in the history's seconds or in weights.
  double readerAt_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace nrw
