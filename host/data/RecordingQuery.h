// A streamed result read through while its rows are recorded as they pass: once read to
// its end within the limits, the rows are kept for reuse in the read transaction. A result
// left before its end, one over the limits and one that raised keep nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/BufferedQuery.h"
#include "data/ReusedResults.h"
#include "nrw/Connection.h"

namespace nrw {

class RecordingQuery final : public TnQuery {
 public:
  // `source` at its first row, as the database returned it.
  RecordingQuery(TnQueryPtr source, const std::shared_ptr<ReusedResults>& keeper, StatementKey key);

  bool Eof() const override { return source_->Eof(); }
  void Next() override;
  void First() override;

  int FieldCount() const override { return source_->FieldCount(); }
  const std::string& FieldName(int index) const override { return source_->FieldName(index); }

  bool IsNull(int index) const override { return source_->IsNull(index); }
  int64_t AsInteger(int index) const override { return source_->AsInteger(index); }
  double AsFloat(int index) const override { return source_->AsFloat(index); }
  std::string AsString(int index) const override { return source_->AsString(index); }
  TDateTime AsDateTime(int index) const override { return source_->AsDateTime(index); }
  Variant AsVariant(int index) const override { return source_->AsVariant(index); }

  bool Locate(const std::vector<Variant>& values) override;

  // False once the recording was given up (left, over the limits, raised) or kept.
  bool Recording() const { return rows_ != nullptr; }

 private:
  // Records the current row, or keeps the rows at the end.
  void Record();
  void StopRecording() { rows_.reset(); }

  TnQueryPtr source_;
  std::weak_ptr<ReusedResults> keeper_;  // gone after EndRead
  ResultReuseLimits limits_;
  StatementKey key_;
  std::unique_ptr<ResultRows> rows_;
  size_t bytes_ = 0;
  bool moved_ = false;
};

}  // namespace nrw
