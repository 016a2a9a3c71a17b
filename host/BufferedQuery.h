// A result held in memory: read once from another result, walked any number of times and
// searched by its leading columns.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "nrw/Connection.h"

namespace nrw {

class BufferedQuery final : public TnQuery {
 public:
  // Reads `source` from its current row to its end.
  explicit BufferedQuery(TnQuery& source);

  bool Eof() const override { return row_ >= rowCount_; }
  void Next() override;
  void First() override { row_ = 0; }

  int FieldCount() const override { return static_cast<int>(names_.size()); }
  const std::string& FieldName(int index) const override;

  bool IsNull(int index) const override;
  int64_t AsInteger(int index) const override;
  double AsFloat(int index) const override;
  std::string AsString(int index) const override;
  TDateTime AsDateTime(int index) const override;
  Variant AsVariant(int index) const override;

  // First row, in result order, whose leading columns equal `values`. Each number of key
  // columns gets a sorted index of row numbers on its first use.
  bool Locate(const std::vector<Variant>& values) override;

 private:
  const Variant& Cell(int index) const;
  const std::vector<uint32_t>& IndexOf(size_t keyCount);
  int CompareKey(uint32_t row, const std::vector<Variant>& values) const;

  std::vector<std::string> names_;
  std::vector<Variant> cells_;  // row by row
  size_t rowCount_ = 0;
  size_t row_ = 0;
  std::map<size_t, std::vector<uint32_t>> indexes_;  // by number of key columns
};

}  // namespace nrw
