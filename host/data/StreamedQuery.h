// The result of a statement that a worker runs, read through its ResultChannel: forward
// only, like the database's own result, with the same values and the same errors raised at
// the same places (at the start when the statement failed before its first row, at the
// Next that reaches the failing row otherwise). Leaving it early cancels the worker.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/ResultChannel.h"
#include "nrw/Connection.h"

namespace nrw {

class StreamedQuery final : public TnQuery {
 public:
  // Waits for the statement's first rows (or its end).
  explicit StreamedQuery(std::shared_ptr<ResultChannel> channel);
  ~StreamedQuery() override;
  StreamedQuery(const StreamedQuery&) = delete;
  StreamedQuery& operator=(const StreamedQuery&) = delete;

  bool Eof() const override { return eof_; }
  void Next() override;
  void First() override;

  int FieldCount() const override { return static_cast<int>(names_.size()); }
  const std::string& FieldName(int index) const override;

  bool IsNull(int index) const override;
  int64_t AsInteger(int index) const override;
  double AsFloat(int index) const override;
  std::string AsString(int index) const override;
  TDateTime AsDateTime(int index) const override;
  Variant AsVariant(int index) const override;

 private:
  // Takes blocks until one has a row, or the result ends.
  void Fetch();
  const Variant& Cell(int index) const;

  std::shared_ptr<ResultChannel> channel_;
  std::vector<std::string> names_;
  RowBlock block_;
  size_t row_ = 0;  // in block_
  bool eof_ = false;
  bool moved_ = false;
};

}  // namespace nrw
