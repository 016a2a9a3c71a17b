// Trimming, splitting and case-insensitive name comparison on abseil's string functions.
#include "nrw/Strings.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_split.h>

#include "nrw/NameCompare.h"
#include "text/AbslText.h"

namespace nrw {

// Text helpers that hand views to abseil and back. Trimming and splitting return views into the
// caller's characters, so that text must outlive the result, while FoldedName keeps a lowercase
// copy of its own. Folding covers ASCII letters only.
std::string_view StripBlanks(std::string_view text) {
  return FromAbsl(absl::StripAsciiWhitespace(ToAbsl(text)));
}

std::string_view StripBlanksAndControls(std::string_view text) {
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and be
  // trimmed as controls.
  const auto isBlankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isBlankOrControl(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlankOrControl(text.back()))
    text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> SplitByAny(std::string_view text, std::string_view delimiters) {
  std::vector<std::string_view> pieces;
  // Empty pieces are kept: "a,,b" split at "," gives three.
  for (const absl::string_view piece :
       absl::StrSplit(ToAbsl(text), absl::ByAnyChar(ToAbsl(delimiters))))
    pieces.push_back(FromAbsl(piece));
  return pieces;
}

bool SameName(std::string_view a, std::string_view b) {
  return absl::EqualsIgnoreCase(ToAbsl(a), ToAbsl(b));
}

FoldedName::FoldedName(std::string_view name) {
  char* folded = inPlace_.data();
  if (name.size() > kInPlace) {
    longer_.resize(name.size());
    folded = longer_.data();
  }
  for (size_t i = 0; i < name.size(); ++i)
    folded[i] = absl::ascii_tolower(static_cast<unsigned char>(name[i]));
  view_ = std::string_view(folded, name.size());
}

}  // namespace nrw
