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
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> names;
    {
      const absl::Cleanup waited = [&] { waited_ += std::chrono::steady_clock::now() - start; };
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
  if (times_)
    times_->AddWait(waited_);
}

bool StreamedQuery::Fetch() {
  row_ = 0;
  block_ = RowBlock{};
  const auto start = std::chrono::steady_clock::now();
  const absl::Cleanup waited = [&] { waited_ += std::chrono::steady_clock::now() - start; };
  while (std::optional<RowBlock> next = channel_->Pop()) {
    if (next->rowCount > 0) {
      block_ = std::move(*next);
      return true;
    }
  }
  return false;
}

bool StreamedQuery::Step() {
  return ++row_ < block_.rowCount || Fetch();
}

const Variant& StreamedQuery::Cell(int index) const {
  return block_.cells[row_ * columns_ + static_cast<size_t>(index)];
}

}  // namespace nrw
