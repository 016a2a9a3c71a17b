// A streamed result read through while its rows are recorded as they pass: once read to
// its end within the limits, the rows are kept for reuse in the read transaction. A result
// left before its end, one over the limits and one that raised keep nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/BufferedQuery.h"
#include "data/ForwardedQuery.h"
#include "data/ReusedResults.h"
#include "nrw/Connection.h"

namespace nrw {

class RecordingQuery final : public ForwardedQuery {
 public:
  // `source` at its first row, as the database returned it.
  RecordingQuery(TnQueryPtr source, const std::shared_ptr<ReusedResults>& keeper, StatementKey key);

  void Next() override;
  void First() override;
  bool Locate(const std::vector<Variant>& values) override;

  // False once the recording was given up (left, over the limits, raised) or kept.
  bool Recording() const { return rows_ != nullptr; }

 private:
  // Records the current row, or keeps the rows at the end.
  void Record();
  void StopRecording() { rows_.reset(); }

  std::weak_ptr<ReusedResults> keeper_;  // gone after EndRead
  ResultReuseLimits limits_;
  StatementKey key_;
  std::unique_ptr<ResultRows> rows_;
  size_t bytes_ = 0;
  bool moved_ = false;
};

}  // namespace nrw
