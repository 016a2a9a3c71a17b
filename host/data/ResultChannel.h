// The bounded buffer between a worker that runs a statement and the reader of its result:
// the worker pushes blocks of rows in the statement's own order and waits while the blocks
// waiting to be read pass the byte bound; the reader takes them one by one. The channels of
// one run form a group that counts what they hold together, for the run to start no more
// statements ahead of its reader than that lets it. The worker ends the result with Finish
// or with the error that stopped it; the reader ends it early with Cancel, after which the
// worker's pushes return false.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nrw/Variant.h"

namespace nrw {

// Rows of a result, cell by cell, row after row, packed: a cell takes 16 bytes, its text
// (if it is one) lives in one string with the block's other texts.
class RowBlock {
 public:
  void Add(const Variant& cell);
  // The cell as the Variant it was added as; `index` counts cells from the block's first.
  Variant At(size_t index) const;
  size_t CellCount() const { return cells_.size(); }

  size_t rowCount = 0;
  size_t bytes = 0;  // cells and their texts, as counted by Add

 private:
  struct Cell {
    union {
      int64_t integer;
      double number;  // also a date-time's
      struct {
        uint32_t offset;
        uint32_t length;
      } text;
    };
    Variant::Kind kind;
  };
  static_assert(sizeof(Cell) == 16);

  std::vector<Cell> cells_;
  std::string texts_;
};

// The channels of one run: what they hold together, and who to tell when they make room.
class ChannelGroup {
 public:
  // Blocks waiting to be read in all the group's channels.
  size_t Bytes() const;
  // Called, with no lock of the group's held, whenever blocks leave a channel.
  void SetOnRoom(std::function<void()> onRoom);

 private:
  friend class ResultChannel;
  void Add(size_t bytes);
  void Remove(size_t bytes);

  mutable std::mutex mutex_;
  size_t bytes_ = 0;
  std::function<void()> onRoom_;
};

class ResultChannel {
 public:
  // Blocks waiting to be read may pass `maxBytes` only when there is a single one. Without a
  // group the channel is alone in one of its own.
  explicit ResultChannel(size_t maxBytes, std::shared_ptr<ChannelGroup> group = nullptr);
  ~ResultChannel();
  ResultChannel(const ResultChannel&) = delete;
  ResultChannel& operator=(const ResultChannel&) = delete;

  // Worker side. Start gives the column names once the statement is prepared.
  void Start(std::vector<std::string> names);
  // Waits while the buffer is full; false when the reader cancelled (the block is dropped).
  bool Push(RowBlock block);
  void Finish();
  void Fail(std::exception_ptr error);
  bool Cancelled() const;

  // Reader side. Waits for the column names; rethrows the error when the statement failed before
  // them.
  const std::vector<std::string>& WaitForNames();
  // The next block; nullopt at the end. Rethrows the worker's error once every block
  // before it has been taken.
  std::optional<RowBlock> Pop();
  void Cancel();

 private:
  const size_t maxBytes_;
  const std::shared_ptr<ChannelGroup> group_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
  bool started_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
  std::exception_ptr error_;
  std::deque<RowBlock> blocks_;
  size_t bytes_ = 0;
};

}  // namespace nrw
