// Timing the steps of a result read on the run's own connection.
#include "data/TimedQuery.h"

#include <absl/cleanup/cleanup.h>

#include <chrono>
#include <utility>

namespace nrw {

TimedQuery::TimedQuery(TnQueryPtr source, std::shared_ptr<StatementTimes> times,
                       StatementTimes::Duration started)
    : ForwardedQuery(std::move(source)),
      times_(std::move(times)),
      spent_(started),
      started_(started) {
  if (!source_->Eof())
    rows_ = 1;
}

TimedQuery::~TimedQuery() {
  times_->Add(spent_, spent_, rows_);
  times_->AddRead(std::chrono::steady_clock::now() - made_ - (spent_ - started_));
}

void TimedQuery::Next() {
  const bool wasAtEnd = source_->Eof();
  const auto start = std::chrono::steady_clock::now();
  // A step that raises took its time too.
  const absl::Cleanup timed = [&] { spent_ += std::chrono::steady_clock::now() - start; };
  source_->Next();
  if (!wasAtEnd && !source_->Eof())
    ++rows_;
}

}  // namespace nrw
