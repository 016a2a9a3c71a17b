// The bounded result buffer: one mutex and one condition for both sides, since either side
// waits only for the other; the group's count is kept under a lock of its own, taken after
// the channel's.
#include "data/ResultChannel.h"

#include <utility>

namespace nrw {

void RowBlock::Add(const Variant& value) {
  Cell cell;
  cell.kind = value.kind();
  switch (cell.kind) {
    case Variant::Kind::Empty:
      cell.integer = 0;
      break;
    case Variant::Kind::Integer:
      cell.integer = value.AsInteger();
      break;
    case Variant::Kind::Number:
      cell.number = value.AsFloat();
      break;
    case Variant::Kind::DateTime:
      cell.number = value.AsDateTime();
      break;
    case Variant::Kind::Text: {
      const std::string text = value.AsString();
      // Texts are appended to one string and the cell keeps where its own lies: adding "ab" and
      // then "cde" gives {0, 2} and {2, 3}. Offsets stay valid when texts_ grows and moves;
      // pointers would not.
      cell.text = {static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(text.size())};
      texts_ += text;
      bytes += text.size();
      break;
    }
  }
  cells_.push_back(cell);
  bytes += sizeof(Cell);
}

// `index` must be below CellCount(). The kind stored by Add tells which union member was written,
// so the two switches must pair the same kinds with the same members.
Variant RowBlock::At(size_t index) const {
  const Cell& cell = cells_[index];
  switch (cell.kind) {
    case Variant::Kind::Empty:
      return Variant();
    case Variant::Kind::Integer:
      return Variant(cell.integer);
    case Variant::Kind::Number:
      return Variant(cell.number);
    case Variant::Kind::DateTime:
      return Variant::FromDateTime(cell.number);
    case Variant::Kind::Text:
      return Variant(texts_.substr(cell.text.offset, cell.text.length));
  }
  return Variant();
}

size_t ChannelGroup::Bytes() const {
  const std::lock_guard lock(mutex_);
  return bytes_;
}

void ChannelGroup::SetOnRoom(std::function<void()> onRoom) {
  const std::lock_guard lock(mutex_);
  onRoom_ = std::move(onRoom);
}

void ChannelGroup::Add(size_t bytes) {
  const std::lock_guard lock(mutex_);
  bytes_ += bytes;
}

void ChannelGroup::Remove(size_t bytes) {
  std::function<void()> onRoom;
  {
    const std::lock_guard lock(mutex_);
    bytes_ -= bytes;
    // The callback is copied under the lock and called after it is released, because it may call
    // Bytes(), which takes the same mutex.
    onRoom = onRoom_;
  }
  if (onRoom && bytes > 0)
    onRoom();
}

ResultChannel::ResultChannel(size_t maxBytes, std::shared_ptr<ChannelGroup> group)
    : maxBytes_(maxBytes), group_(group ? std::move(group) : std::make_shared<ChannelGroup>()) {}

ResultChannel::~ResultChannel() {
  // Blocks nobody read still count in the group, which can outlive the channel. After Cancel
  // bytes_ is 0, so nothing is taken off twice.
  group_->Remove(bytes_);
}

void ResultChannel::Start(std::vector<std::string> names) {
  const std::lock_guard lock(mutex_);
  names_ = std::move(names);
  started_ = true;
  changed_.notify_all();
}

bool ResultChannel::Push(RowBlock block) {
  std::unique_lock lock(mutex_);
  // An empty buffer admits a block of any size; otherwise one larger than the bound would wait
  // forever. With a bound of 100 and 60 bytes waiting, a block of 40 enters and one of 41 waits.
  changed_.wait(lock,
                [&] { return cancelled_ || blocks_.empty() || bytes_ + block.bytes <= maxBytes_; });
  if (cancelled_)
    return false;
  bytes_ += block.bytes;
  // Counted while the channel's lock is still held, so that Pop cannot take the block and subtract
  // its bytes before they were added, which would wrap the unsigned count.
  group_->Add(block.bytes);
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
  // Once the names are there, an error is left for Pop to raise, after the rows that came before
  // it.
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
    // Remove may run the group's callback, which in StatementPool takes the pool's mutex. The
    // pool's destructor holds that mutex while it locks channels in Cancel, so calling back with
    // this lock held would take the two in opposite orders.
    lock.unlock();
    group_->Remove(block.bytes);
    return block;
  }
  if (error_)
    std::rethrow_exception(error_);
  return std::nullopt;
}

void ResultChannel::Cancel() {
  size_t dropped = 0;
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    blocks_.clear();
    // Zeroing the count here keeps the destructor from giving the same bytes back again. finished_
    // is not set, so Cancel is meant as the reader's last call: a later Pop would wait for the
    // worker to end the result.
    dropped = std::exchange(bytes_, 0);
    changed_.notify_all();
  }
  group_->Remove(dropped);
}

}  // namespace nrw
