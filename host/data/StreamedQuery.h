// The result of a statement that a worker runs, read through its ResultChannel: forward
// only, like the database's own result, with the same values and the same errors raised at
// the same places (at the start when the statement failed before its first row, at the
// Next that reaches the failing row otherwise). Leaving it early cancels the worker.
#pragma once

#include <cstddef>
#include <memory>

#include "data/ForwardOnlyQuery.h"
#include "data/ResultChannel.h"

namespace nrw {

class StreamedQuery final : public VariantCellsQuery {
 public:
  // Waits for the statement's first rows (or its end).
  explicit StreamedQuery(std::shared_ptr<ResultChannel> channel);
  ~StreamedQuery() override;
  StreamedQuery(const StreamedQuery&) = delete;
  StreamedQuery& operator=(const StreamedQuery&) = delete;

 private:
  bool Step() override;
  const Variant& Cell(int index) const override;
  // Takes blocks until one has a row; false when the result ends first.
  bool Fetch();

  std::shared_ptr<ResultChannel> channel_;
  RowBlock block_;
  size_t columns_ = 0;
  size_t row_ = 0;  // in block_
};

}  // namespace nrw
