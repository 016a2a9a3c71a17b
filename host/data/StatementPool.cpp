// Running announced statements on the run's read connections. Each worker takes the first
// waiting statement, runs it on its own connection and pushes its rows in blocks; a reader
// that stops reading cancels the channel, which ends the worker's statement at its next
// block. Errors travel in the channel, to be raised where the statement is asked for.
#include "data/StatementPool.h"

#include <exception>
#include <utility>

namespace nrw {
namespace {

// A block is pushed when it has this many rows or bytes, whichever comes first.
constexpr size_t kBlockRows = 1024;
constexpr size_t kBlockBytes = size_t{256} << 10;

}  // namespace

StatementPool::StatementPool(std::vector<std::unique_ptr<Connection>> readers,
                             std::shared_ptr<StopToken> readerStop, size_t channelBytes)
    : channelBytes_(channelBytes),
      readerStop_(std::move(readerStop)),
      readers_(std::move(readers)) {
  threads_.reserve(readers_.size());
  for (const std::unique_ptr<Connection>& reader : readers_)
    threads_.emplace_back([this, connection = reader.get()] { Work(*connection); });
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
}

void StatementPool::Announce(const std::vector<BoundStatement>& statements) {
  {
    const std::lock_guard lock(mutex_);
    for (const BoundStatement& statement : statements) {
      Entry entry{MakeStatementKey(statement.sql, statement.params), State::kWaiting, false,
                  std::make_shared<ResultChannel>(channelBytes_)};
      for (const Entry& earlier : entries_) {
        if (SameStatement(earlier.key, entry.key)) {
          entry.state = State::kRepeat;
          break;
        }
      }
      entries_.push_back(std::move(entry));
    }
  }
  waiting_.notify_all();
}

std::shared_ptr<ResultChannel> StatementPool::Take(const StatementKey& key) {
  const std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (entry.taken || !SameStatement(entry.key, key))
      continue;
    entry.taken = true;
    switch (entry.state) {
      case State::kWaiting:
        entry.state = State::kCallerRuns;
        return nullptr;
      case State::kRunning:
        return entry.channel;
      case State::kRepeat:
      case State::kCallerRuns:
        return nullptr;
    }
  }
  return nullptr;
}

StatementPool::Entry* StatementPool::NextWaiting() {
  for (; firstWaiting_ < entries_.size(); ++firstWaiting_) {
    Entry& entry = entries_[firstWaiting_];
    if (entry.state == State::kWaiting)
      return &entry;
  }
  return nullptr;
}

void StatementPool::Work(Connection& reader) {
  while (true) {
    Entry* entry = nullptr;
    {
      std::unique_lock lock(mutex_);
      waiting_.wait(lock, [&] { return stopping_ || (entry = NextWaiting()) != nullptr; });
      if (stopping_)
        return;
      entry->state = State::kRunning;
    }
    ResultChannel& channel = *entry->channel;
    const StatementKey& key = entry->key;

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
      for (; !result->Eof(); result->Next()) {
        for (int i = 0; i < columns; ++i)
          block.Add(result->AsVariant(i));
        ++block.rowCount;
        // exchange leaves `block` empty even when the push fails, for the check below.
        if ((block.rowCount >= kBlockRows || block.bytes >= kBlockBytes) &&
            !channel.Push(std::exchange(block, RowBlock{})))
          break;
      }
    } catch (...) {
      error = std::current_exception();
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
