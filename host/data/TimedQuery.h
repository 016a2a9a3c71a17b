// A result read on the run's own connection, timed as it is read: the time spent in the
// database's own steps counts both as the run's wait and as the statement's run, and every
// row reached is counted; the rest of the result's life is the run's own time on its rows.
// The figures go to the statement's StatementTimes when the result is released.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "data/ForwardedQuery.h"
#include "nrw/StatementTimes.h"

namespace nrw {

class TimedQuery final : public ForwardedQuery {
 public:
  // `source` as the database returned it, after `started` spent preparing it and stepping
  // to its first row.
  TimedQuery(TnQueryPtr source, std::shared_ptr<StatementTimes> times,
             StatementTimes::Duration started);
  ~TimedQuery() override;
  TimedQuery(const TimedQuery&) = delete;
  TimedQuery& operator=(const TimedQuery&) = delete;

  void Next() override;

 private:
  std::shared_ptr<StatementTimes> times_;
  std::chrono::steady_clock::time_point made_ = std::chrono::steady_clock::now();
  StatementTimes::Duration spent_;
  const StatementTimes::Duration started_;  // spent before the result was made
  int64_t rows_ = 0;
};

}  // namespace nrw
