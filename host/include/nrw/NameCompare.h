// Comparison of names that match regardless of letter case (parameter items, named values,
// table fields and result columns). Names are identifiers written in ASCII, so only ASCII
// letters fold.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace nrw {

bool SameName(std::string_view a, std::string_view b);

// A name with its ASCII letters in lower case, the key under which tables of names keep it.
// A name is looked up for every value a report prints: short ones fold in place, without
// allocating.
class FoldedName {
 public:
  explicit FoldedName(std::string_view name);
  FoldedName(const FoldedName&) = delete;
  FoldedName& operator=(const FoldedName&) = delete;

  std::string_view View() const { return view_; }
  operator std::string_view() const { return view_; }  // NOLINT(google-explicit-constructor)

 private:
  static constexpr size_t kInPlace = 64;
  std::array<char, kInPlace> inPlace_;
  std::string longer_;
  std::string_view view_;
};

}  // namespace nrw
