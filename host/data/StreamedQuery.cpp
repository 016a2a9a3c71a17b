// Reading a worker's result block by block. Only the current block is held here; the
// channel holds at most its bound more.
#include "data/StreamedQuery.h"

#include <optional>
#include <utility>

namespace nrw {

StreamedQuery::StreamedQuery(std::shared_ptr<ResultChannel> channel)
    : channel_(std::move(channel)) {
  std::vector<std::string> names = channel_->WaitForNames();
  columns_ = names.size();
  // The first block may carry the statement's error; the result is then at its end.
  const bool hasRow = Fetch();
  Start(std::move(names), hasRow);
}

StreamedQuery::~StreamedQuery() {
  if (!Eof())
    channel_->Cancel();
}

bool StreamedQuery::Fetch() {
  row_ = 0;
  block_ = RowBlock{};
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
