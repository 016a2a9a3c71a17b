// A fake streamed result like a database's, on the host's own forward-only base (First only
// before the first Next, no read past the end), its cells given by the test for each row.
// `failBefore` >= 0 makes the Next that would reach that row raise EDatabaseError with
// `failure`, ending the result.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "data/ForwardOnlyQuery.h"
#include "nrw/Exception.h"

namespace nrwtest {

class ForwardOnlyQuery : public nrw::VariantCellsQuery {
 public:
  ForwardOnlyQuery(std::vector<std::string> names, size_t rows, int failBefore, std::string failure)
      : rows_(rows), failBefore_(failBefore), failure_(std::move(failure)) {
    Start(std::move(names), rows_ > 0);
  }

 protected:
  virtual nrw::Variant CellAt(size_t row, int index) const = 0;
  // Called on every step, before it may fail.
  virtual void Stepped() {}

 private:
  bool Step() override {
    Stepped();
    if (static_cast<int>(row_) + 1 == failBefore_)
      throw nrw::EDatabaseError::Refused(nrw::EDatabaseError::Engine::Sqlite, failure_, "");
    return ++row_ < rows_;
  }
  const nrw::Variant& Cell(int index) const override {
    cell_ = CellAt(row_, index);
    return cell_;
  }

  size_t rows_;
  int failBefore_;
  std::string failure_;
  size_t row_ = 0;
  mutable nrw::Variant cell_;
};

}  // namespace nrwtest
