// Comparison of names that match regardless of letter case (parameter items, named values,
// table fields and result columns). Names are identifiers written in ASCII, so only ASCII
// letters fold.
#pragma once

#include <algorithm>
#include <string_view>

namespace nrw {

inline char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

}  // namespace nrw
