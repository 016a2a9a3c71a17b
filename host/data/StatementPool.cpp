// Running announced statements on the run's read connections. Each worker takes the waiting
// statement of the highest priority, runs it on its own connection and pushes its rows in
// blocks; a reader that stops reading cancels the channel, which ends the worker's statement
// at its next block. Errors travel in the channel, to be raised where the statement is asked
// for. Each worker times its statement without the waits for the reader, for the trace and
// the history.
#include "data/StatementPool.h"

#include <chrono>
#include <exception>
#include <utility>

namespace nrw {
namespace {

// A block is pushed when it has this many rows or bytes, whichever comes first.
constexpr size_t kBlockRows = 1024;
constexpr size_t kBlockBytes = size_t{256} << 10;

using Clock = std::chrono::steady_clock;

}  // namespace

StatementPool::StatementPool(std::vector<std::unique_ptr<Connection>> readers,
                             std::shared_ptr<StopToken> readerStop,
                             std::shared_ptr<StatementHistory> history, size_t channelBytes)
    : channelBytes_(channelBytes),
      readerStop_(std::move(readerStop)),
      history_(std::move(history)),
      readers_(std::move(readers)) {
  threads_.reserve(readers_.size());
  for (size_t i = 0; i < readers_.size(); ++i)
    threads_.emplace_back([this, connection = readers_[i].get(), number = static_cast<int>(i) + 1] {
      Work(*connection, number);
    });
}

StatementPool::~StatementPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Entry& entry : entries_)
      entry.channel->Cancel();
  }
  waiting_.notify_all();
  readerStop_->Request(StopToken::kCancelled);
  for (std::thread& thread : threads_)
    thread.join();
  readers_.clear();
  RecordHistory();
}

void StatementPool::RecordHistory() {
  if (!history_)
    return;
  std::vector<StatementHistory::Observed> run;
  for (const Entry& entry : entries_) {
    // A statement a read connection left early, or one stopped, tells nothing of its
    // length; one the reader ran itself was timed by its reading.
    if (!entry.complete && entry.state != State::kCallerRuns)
      continue;
    run.push_back({entry.key.sql, std::chrono::duration<double>(entry.times->Get().ran).count()});
  }
  if (!run.empty())
    history_->Record(run);
}

void StatementPool::Announce(const std::vector<BoundStatement>& statements) {
  {
    const std::lock_guard lock(mutex_);
    const size_t first = entries_.size();
    bool timesKnown = history_ != nullptr;
    for (const BoundStatement& statement : statements) {
      Entry entry{MakeStatementKey(statement.sql, statement.params), State::kWaiting, false,
                  std::make_shared<ResultChannel>(channelBytes_),
                  std::make_shared<StatementTimes>()};
      entry.priority = statement.weight;
      for (const Entry& earlier : entries_) {
        if (SameStatement(earlier.key, entry.key)) {
          entry.state = State::kRepeat;
          break;
        }
      }
      if (entry.state == State::kWaiting) {
        ++waitingCount_;
        if (timesKnown) {
          if (const std::optional<double> seconds = history_->Find(statement.sql))
            entry.priority = *seconds;
          else
            timesKnown = false;
        }
      }
      entries_.push_back(std::move(entry));
    }
    // Times of earlier runs order the statements only when they know every one; weights
    // and times do not compare.
    if (!timesKnown) {
      for (size_t i = first; i < entries_.size(); ++i)
        entries_[i].priority = statements[i - first].weight;
    }
  }
  waiting_.notify_all();
}

StatementPool::Taken StatementPool::Take(const StatementKey& key) {
  const std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (entry.taken || !SameStatement(entry.key, key))
      continue;
    entry.taken = true;
    switch (entry.state) {
      case State::kWaiting:
        entry.state = State::kCallerRuns;
        --waitingCount_;
        return {nullptr, entry.times};
      case State::kRunning:
        return {entry.channel, entry.times};
      case State::kRepeat:
      case State::kCallerRuns:
        return {};
    }
  }
  return {};
}

StatementPool::Entry* StatementPool::NextWaiting() {
  if (waitingCount_ == 0)
    return nullptr;
  Entry* next = nullptr;
  for (Entry& entry : entries_) {
    if (entry.state == State::kWaiting && (next == nullptr || entry.priority > next->priority))
      next = &entry;
  }
  return next;
}

void StatementPool::Work(Connection& reader, int number) {
  while (true) {
    Entry* entry = nullptr;
    {
      std::unique_lock lock(mutex_);
      waiting_.wait(lock, [&] { return stopping_ || (entry = NextWaiting()) != nullptr; });
      if (stopping_)
        return;
      entry->state = State::kRunning;
      --waitingCount_;
    }
    ResultChannel& channel = *entry->channel;
    const StatementKey& key = entry->key;

    const Clock::time_point start = Clock::now();
    Clock::duration pushing{};
    int64_t rows = 0;
    bool complete = false;
    const auto push = [&](RowBlock&& block) {
      const Clock::time_point before = Clock::now();
      const bool pushed = channel.Push(std::move(block));
      pushing += Clock::now() - before;
      return pushed;
    };

    RowBlock block;
    std::exception_ptr error;
    try {
      TnQueryPtr result = reader.ExecuteStatement(key.sql, key.params);
      const int columns = result->FieldCount();
      std::vector<std::string> names;
      names.reserve(columns);
      for (int i = 0; i < columns; ++i)
        names.push_back(result->FieldName(i));
      channel.Start(std::move(names));
      bool cancelled = false;
      for (; !result->Eof(); result->Next()) {
        for (int i = 0; i < columns; ++i)
          block.Add(result->AsVariant(i));
        ++block.rowCount;
        ++rows;
        if (block.rowCount >= kBlockRows || block.bytes >= kBlockBytes) {
          if (!push(std::move(block))) {
            cancelled = true;
            break;
          }
          block = RowBlock{};
        }
      }
      complete = !cancelled;
    } catch (...) {
      error = std::current_exception();
    }
    // The figures are in place before the reader can see the statement's end.
    entry->times->SetRun(Clock::now() - start - pushing, rows, number);
    {
      const std::lock_guard lock(mutex_);
      entry->complete = complete;
    }
    if (channel.Cancelled())
      continue;
    // The rows before a failing one are read before the error, as from the database itself.
    if (block.rowCount > 0 && !channel.Push(std::move(block)))
      continue;
    if (error)
      channel.Fail(error);
    else
      channel.Finish();
  }
}

}  // namespace nrw
