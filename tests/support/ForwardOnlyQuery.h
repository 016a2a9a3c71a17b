// A fake streamed result like a database's: forward only (First only before the first
// Next), its cells given by the test for each row. `failBefore` >= 0 makes the Next that
// would reach that row raise EDatabaseError with `failure`, ending the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "nrw/Connection.h"
#include "nrw/Exception.h"

namespace nrwtest {

class ForwardOnlyQuery : public nrw::TnQuery {
 public:
  ForwardOnlyQuery(std::vector<std::string> names, size_t rows, int failBefore, std::string failure)
      : names_(std::move(names)),
        rows_(rows),
        failBefore_(failBefore),
        failure_(std::move(failure)) {}

  bool Eof() const override { return row_ >= rows_; }
  void Next() override {
    if (Eof())
      return;
    moved_ = true;
    Stepped();
    if (static_cast<int>(row_) + 1 == failBefore_) {
      row_ = rows_;
      throw nrw::EDatabaseError(failure_);
    }
    ++row_;
  }
  void First() override {
    if (moved_)
      throw nrw::Exception("cannot go back");
  }
  int FieldCount() const override { return static_cast<int>(names_.size()); }
  const std::string& FieldName(int index) const override { return names_.at(index); }
  bool IsNull(int index) const override { return Cell(index).IsEmpty(); }
  int64_t AsInteger(int index) const override { return Cell(index).AsInteger(); }
  double AsFloat(int index) const override { return Cell(index).AsFloat(); }
  std::string AsString(int index) const override { return Cell(index).AsString(); }
  nrw::TDateTime AsDateTime(int index) const override { return Cell(index).AsDateTime(); }
  nrw::Variant AsVariant(int index) const override { return Cell(index); }

 protected:
  virtual nrw::Variant CellAt(size_t row, int index) const = 0;
  // Called on every step, before it may fail.
  virtual void Stepped() {}

 private:
  nrw::Variant Cell(int index) const {
    if (Eof())
      throw nrw::Exception("read past the end");
    return CellAt(row_, index);
  }

  std::vector<std::string> names_;
  size_t rows_;
  int failBefore_;
  std::string failure_;
  size_t row_ = 0;
  bool moved_ = false;
};

}  // namespace nrwtest
