// Debian's abseil has a string_view of its own, not std::string_view: the views between the
// two, for abseil's string functions and for the keys of its hash tables. Internal to the
// host library.
#pragma once

#include <absl/strings/string_view.h>

#include <string_view>

namespace nrw {

inline absl::string_view ToAbsl(std::string_view text) {
  return {text.data(), text.size()};
}

inline std::string_view FromAbsl(absl::string_view text) {
  return {text.data(), text.size()};
}

}  // namespace nrw
