// Reading a worker's result block by block. Only the current block is held here; the
// channel holds at most its bound more.
#include "data/StreamedQuery.h"

#include <absl/cleanup/cleanup.h>

#include <chrono>
#include <optional>
#include <utility>

namespace nrw {

StreamedQuery::StreamedQuery(std::shared_ptr<ResultChannel> channel,
                             std::shared_ptr<StatementTimes> times)
    : channel_(std::move(channel)), times_(std::move(times)) {
  try {
    std::vector<std::string> names;
    {
      const absl::Cleanup waited = [&] { waited_ += std::chrono::steady_clock::now() - made_; };
      names = channel_->WaitForNames();
    }
    columns_ = names.size();
    // The first block may carry the statement's error; the result is then at its end.
    const bool hasRow = Fetch();
    Start(std::move(names), hasRow);
  } catch (...) {
    // No destructor counts the wait of a statement that failed before its first row.
    if (times_)
      times_->AddWait(waited_);
    throw;
  }
}

StreamedQuery::~StreamedQuery() {
  if (!Eof())
    channel_->Cancel();
  if (times_) {
    times_->AddWait(waited_);
    times_->AddRead(std::chrono::steady_clock::now() - made_ - waited_);
  }
}

bool StreamedQuery::Fetch() {
  row_ = 0;
  block_ = RowBlock{};
  const auto start = std::chrono::steady_clock::now();
  const absl::Cleanup waited = [&] { waited_ += std::chrono::steady_clock::now() - start; };
  while (std::optional<RowBlock> next = channel_->Pop()) {
    if (next->rowCount > 0) {
      block_ = std::move(*next);
      Unpack();
      return true;
    }
  }
  return false;
}

void StreamedQuery::Unpack() {
  current_.resize(columns_);
  for (size_t i = 0; i < columns_; ++i)
    current_[i] = block_.At(row_ * columns_ + i);
}

bool StreamedQuery::Step() {
  if (++row_ < block_.rowCount) {
    Unpack();
    return true;
  }
  return Fetch();
}

const Variant& StreamedQuery::Cell(int index) const {
  return current_[static_cast<size_t>(index)];
}

}  // namespace nrw
