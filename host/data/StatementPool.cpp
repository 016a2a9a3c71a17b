// Running announced statements on the run's read connections. Each worker takes the waiting
// statement that must start soonest, runs it on its own connection and pushes its rows in
// blocks; a reader that stops reading cancels the channel, which ends the worker's statement
// at its next block. Errors travel in the channel, to be raised where the statement is asked
// for. Each worker times its statement without the waits for the reader, for the trace and
// the history.
#include "data/StatementPool.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>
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
                             std::shared_ptr<StatementHistory> history, size_t channelBytes,
                             size_t aheadBytes)
    : channelBytes_(channelBytes),
      aheadBytes_(aheadBytes),
      channels_(std::make_shared<ChannelGroup>()),
      readerStop_(std::move(readerStop)),
      history_(std::move(history)),
      readers_(std::move(readers)) {
  // Waking every idle worker for each block the reader takes would cost the reader a wake-up
  // of each of them per block, most for nothing.
  channels_->SetOnRoom([this] {
    const std::lock_guard lock(mutex_);
    if (heldBack_ && channels_->Bytes() < aheadBytes_)
      WakeHeldBack();
  });
  threads_.reserve(readers_.size());
  for (size_t i = 0; i < readers_.size(); ++i)
    threads_.emplace_back([this, connection = readers_[i].get(), number = static_cast<int>(i) + 1] {
      Work(*connection, number);
    });
}

StatementPool::~StatementPool() {
  channels_->SetOnRoom(nullptr);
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
    const StatementTimes::Figures figures = entry.times->Get();
    run.push_back({entry.key.sql,
                   {std::chrono::duration<double>(figures.ran).count(),
                    std::chrono::duration<double>(figures.read).count()}});
  }
  if (!run.empty())
    history_->Record(run);
}

void StatementPool::Announce(const std::vector<BoundStatement>& statements) {
  {
    const std::lock_guard lock(mutex_);
    const size_t first = entries_.size();
    for (const BoundStatement& statement : statements) {
      Entry entry{MakeStatementKey(statement.sql, statement.params), State::kWaiting, false,
                  std::make_shared<ResultChannel>(channelBytes_, channels_),
                  std::make_shared<StatementTimes>()};
      for (const Entry& earlier : entries_) {
        if (SameStatement(earlier.key, entry.key)) {
          entry.state = State::kRepeat;
          break;
        }
      }
      if (entry.state == State::kWaiting)
        ++waitingCount_;
      entries_.push_back(std::move(entry));
    }
    // How long each statement takes on a connection, and how long the reader then spends
    // on its rows: by the history when it knows every one, else by their weights, the
    // reader's share being what one of the connections and the reader does of it.
    std::vector<StatementHistory::Figures> expected;
    for (const BoundStatement& statement : statements) {
      const std::optional<StatementHistory::Figures> figures =
          history_ ? history_->Find(statement.sql) : std::nullopt;
      if (!figures) {
        expected.clear();
        break;
      }
      expected.push_back(*figures);
    }
    if (expected.empty()) {
      for (const BoundStatement& statement : statements)
        expected.push_back({static_cast<double>(statement.weight),
                            static_cast<double>(statement.weight) / (ReaderCount() + 1)});
    }
    // The reader asks for each statement once it is done with the rows of those before it;
    // the one that must start soonest to be ready then goes first.
    for (size_t i = first; i < entries_.size(); ++i) {
      const StatementHistory::Figures& figures = expected[i - first];
      entries_[i].priority = figures.seconds - readerAt_;
      readerAt_ += figures.readSeconds;
    }
  }
  waiting_.notify_all();
}

StatementPool::Taken StatementPool::Take(const StatementKey& key) {
  const std::lock_guard lock(mutex_);
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->taken || !SameStatement(entry->key, key))
      continue;
    entry->taken = true;
    // The statement the reader asks for next has changed: past the bound, it may start.
    if (heldBack_)
      WakeHeldBack();
    const bool askedAgain = std::any_of(std::next(entry), entries_.end(), [&](const Entry& later) {
      return SameStatement(later.key, key);
    });
    switch (entry->state) {
      case State::kWaiting:
        entry->state = State::kCallerRuns;
        --waitingCount_;
        return {nullptr, entry->times, askedAgain};
      case State::kRunning:
        return {entry->channel, entry->times, askedAgain};
      case State::kRepeat:
      case State::kCallerRuns:
        return {nullptr, nullptr, askedAgain};
    }
  }
  return {};
}

StatementPool::Entry* StatementPool::NextWaiting() {
  if (waitingCount_ == 0)
    return nullptr;
  // Past the bound of rows waiting to be read, only the statement the reader asks for next
  // starts: the reader would otherwise run it itself.
  if (channels_->Bytes() >= aheadBytes_) {
    heldBack_ = true;
    for (Entry& entry : entries_) {
      if (!entry.taken)
        return entry.state == State::kWaiting ? &entry : nullptr;
    }
    return nullptr;
  }
  Entry* next = nullptr;
  for (Entry& entry : entries_) {
    if (entry.state == State::kWaiting && (next == nullptr || entry.priority > next->priority))
      next = &entry;
  }
  return next;
}

void StatementPool::WakeHeldBack() {
  heldBack_ = false;
  waiting_.notify_all();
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
        // exchange leaves `block` empty even when the push fails, for the check below.
        if ((block.rowCount >= kBlockRows || block.bytes >= kBlockBytes) &&
            !push(std::exchange(block, RowBlock{}))) {
          cancelled = true;
          break;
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
