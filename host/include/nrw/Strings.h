// Trimming and splitting text, for every part of the host, its programs and its plug-ins.
// Built on abseil's string functions; this abseil has a string_view of its own, so the
// conversions from and to std::string_view live here, once.
#pragma once

#include <string_view>
#include <vector>

namespace nrw {

// `text` without the ASCII white space (blank, tab, line breaks, form feed, vertical tab)
// at both ends.
std::string_view StripBlanks(std::string_view text);

// `text` without the bytes up to the blank (blanks and every ASCII control character) at
// both ends; no byte of a multi-byte UTF-8 character is among them. The rule for "a text
// made only of blanks" in user filters.
std::string_view StripBlanksAndControls(std::string_view text);

// The pieces of `text` between any of the characters of `delimiters`, empty ones included
// ("a;;b" gives "a", "", "b"; "" gives one empty piece).
std::vector<std::string_view> SplitByAny(std::string_view text, std::string_view delimiters);

}  // namespace nrw
