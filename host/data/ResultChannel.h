// The bounded buffer between a worker that runs a statement and the reader of its result:
// the worker pushes blocks of rows in the statement's own order and waits while the blocks
// waiting to be read pass the byte bound; the reader takes them one by one. The worker
// ends the result with Finish or with the error that stopped it; the reader ends it early
// with Cancel, after which the worker's pushes return false.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nrw/Variant.h"

namespace nrw {

// Rows of a result, cell by cell, row after row.
struct RowBlock {
  std::vector<Variant> cells;
  size_t rowCount = 0;
  size_t bytes = 0;  // cells and their texts, as counted by Add
  void Add(Variant cell);
};

class ResultChannel {
 public:
  // Blocks waiting to be read may pass `maxBytes` only when there is a single one.
  explicit ResultChannel(size_t maxBytes) : maxBytes_(maxBytes) {}

  // Worker side. Start gives the column names once the statement is prepared.
  void Start(std::vector<std::string> names);
  // Waits while the buffer is full; false when the reader cancelled (the block is dropped).
  bool Push(RowBlock block);
  void Finish();
  void Fail(std::exception_ptr error);
  bool Cancelled() const;

  // Reader side. Waits for the column names; rethrows the error when the statement failed
  // before them.
  const std::vector<std::string>& WaitForNames();
  // The next block; nullopt at the end. Rethrows the worker's error once every block
  // before it has been taken.
  std::optional<RowBlock> Pop();
  void Cancel();

 private:
  const size_t maxBytes_;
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
