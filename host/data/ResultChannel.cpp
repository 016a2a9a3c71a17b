// The bounded result buffer: one mutex and one condition for both sides, since either side
// waits only for the other.
#include "data/ResultChannel.h"

#include <utility>

namespace nrw {

void RowBlock::Add(Variant cell) {
  bytes += sizeof(Variant);
  if (cell.kind() == Variant::Kind::Text)
    bytes += cell.AsString().size();
  cells.push_back(std::move(cell));
}

void ResultChannel::Start(std::vector<std::string> names) {
  const std::lock_guard lock(mutex_);
  names_ = std::move(names);
  started_ = true;
  changed_.notify_all();
}

bool ResultChannel::Push(RowBlock block) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock,
                [&] { return cancelled_ || blocks_.empty() || bytes_ + block.bytes <= maxBytes_; });
  if (cancelled_)
    return false;
  bytes_ += block.bytes;
  blocks_.push_back(std::move(block));
  changed_.notify_all();
  return true;
}

void ResultChannel::Finish() {
  const std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void ResultChannel::Fail(std::exception_ptr error) {
  const std::lock_guard lock(mutex_);
  error_ = std::move(error);
  finished_ = true;
  changed_.notify_all();
}

bool ResultChannel::Cancelled() const {
  const std::lock_guard lock(mutex_);
  return cancelled_;
}

const std::vector<std::string>& ResultChannel::WaitForNames() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return started_ || finished_; });
  if (!started_ && error_)
    std::rethrow_exception(error_);
  return names_;
}

std::optional<RowBlock> ResultChannel::Pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !blocks_.empty() || finished_; });
  if (!blocks_.empty()) {
    RowBlock block = std::move(blocks_.front());
    blocks_.pop_front();
    bytes_ -= block.bytes;
    changed_.notify_all();
    return block;
  }
  if (error_)
    std::rethrow_exception(error_);
  return std::nullopt;
}

void ResultChannel::Cancel() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  blocks_.clear();
  bytes_ = 0;
  changed_.notify_all();
}

}  // namespace nrw
