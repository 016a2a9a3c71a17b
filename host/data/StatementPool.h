// The read connections of one run and a thread for each: announced statements start in
// the order announced, one per free connection, and each streams its rows into its own
// bounded channel until the run's reader asks for it. A statement the reader asks for
// before any connection took it is handed back to the reader to run itself, so the reader
// never waits for a connection that waits for it.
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

namespace nrw {

class StatementPool {
 public:
  // Rows waiting to be read, per statement.
  static constexpr size_t kChannelBytes = size_t{4} << 20;

  // `readers` each hold a read transaction open on the run's snapshot and watch
  // `readerStop`.
  StatementPool(std::vector<std::unique_ptr<Connection>> readers,
                std::shared_ptr<StopToken> readerStop, size_t channelBytes = kChannelBytes);
  // Stops what still runs, then closes every connection.
  ~StatementPool();
  StatementPool(const StatementPool&) = delete;
  StatementPool& operator=(const StatementPool&) = delete;

  void Announce(const std::vector<BoundStatement>& statements);
  int ReaderCount() const { return static_cast<int>(readers_.size()); }

  // The channel of the first announced statement equal to `key` that was not taken yet,
  // marking it taken; null when there is none or when no connection has started it (the
  // caller runs it then).
  std::shared_ptr<ResultChannel> Take(const StatementKey& key);

 private:
  enum class State { kWaiting, kRunning, kRepeat, kCallerRuns };
  struct Entry {
    StatementKey key;
    State state = State::kWaiting;
    bool taken = false;
    std::shared_ptr<ResultChannel> channel;
  };

  void Work(Connection& reader);
  Entry* NextWaiting();

  const size_t channelBytes_;
  std::shared_ptr<StopToken> readerStop_;
  std::vector<std::unique_ptr<Connection>> readers_;
  mutable std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<Entry> entries_;  // in announced order; a deque keeps them in place as it grows
  size_t firstWaiting_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace nrw
