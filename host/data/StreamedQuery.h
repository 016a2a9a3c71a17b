// The result of a statement that a worker runs, read through its ResultChannel: forward
// only, like the database's own result, with the same values and the same errors raised at
// the same places (at the start when the statement failed before its first row, at the
// Next that reaches the failing row otherwise). Leaving it early cancels the worker. The
// time the reader waits for the worker's rows, and the rest of the result's life (the
// reader's own time on them), go to the statement's StatementTimes when it is released.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "data/ForwardOnlyQuery.h"
#include "data/ResultChannel.h"
#include "nrw/StatementTimes.h"

namespace nrw {

class StreamedQuery final : public VariantCellsQuery {
 public:
  // Waits for the statement's first rows (or its end).
  StreamedQuery(std::shared_ptr<ResultChannel> channel, std::shared_ptr<StatementTimes> times);
  ~StreamedQuery() override;
  StreamedQuery(const StreamedQuery&) = delete;
  StreamedQuery& operator=(const StreamedQuery&) = delete;

 private:
  bool Step() override;
  const Variant& Cell(int index) const override;
  // Takes blocks until one has a row; false when the result ends first.
  bool Fetch();
  // The cells of row `row_` of the block, as the current row.
  void Unpack();

  std::shared_ptr<ResultChannel> channel_;
  std::shared_ptr<StatementTimes> times_;
  const std::chrono::steady_clock::time_point made_ = std::chrono::steady_clock::now();
  StatementTimes::Duration waited_{};
  RowBlock block_;
  size_t columns_ = 0;
  size_t row_ = 0;                // in block_
  std::vector<Variant> current_;  // the current row's cells
};

}  // namespace nrw
