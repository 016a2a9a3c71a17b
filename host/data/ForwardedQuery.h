// A result that hands every call on to the result it wraps: the base of the results that
// watch another as it is read (timing it, recording its rows) and override only the steps
// they watch.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "nrw/Connection.h"

namespace nrw {

class ForwardedQuery : public TnQuery {
 public:
  bool Eof() const override { return source_->Eof(); }
  void Next() override { source_->Next(); }
  void First() override { source_->First(); }

  int FieldCount() const override { return source_->FieldCount(); }
  const std::string& FieldName(int index) const override { return source_->FieldName(index); }

  bool IsNull(int index) const override { return source_->IsNull(index); }
  int64_t AsInteger(int index) const override { return source_->AsInteger(index); }
  double AsFloat(int index) const override { return source_->AsFloat(index); }
  std::string AsString(int index) const override { return source_->AsString(index); }
  TDateTime AsDateTime(int index) const override { return source_->AsDateTime(index); }
  Variant AsVariant(int index) const override { return source_->AsVariant(index); }

  bool Locate(const std::vector<Variant>& values) override { return source_->Locate(values); }

 protected:
  explicit ForwardedQuery(TnQueryPtr source) : source_(std::move(source)) {}

  TnQueryPtr source_;
};

}  // namespace nrw
