// Counting the characters of UTF-8 text and checking that text is UTF-8. A character is a
// code point, as everywhere in the host: field sizes, column widths and name limits are
// all counted this way.
#pragma once

#include <cstddef>
#include <string_view>

namespace nrw {

// Code points of `text`: every byte that does not continue a sequence. Text that is not
// valid UTF-8 still gets a count (each stray byte counts once).
size_t CountCodePoints(std::string_view text);

// Length of the well-formed UTF-8 sequence at the start of `text`, its code point in
// `codePoint`; 0 when it is not one (empty text, a stray or missing continuation byte, an
// overlong form, a surrogate, a value past U+10FFFF).
size_t DecodeUtf8(std::string_view text, char32_t& codePoint);

// Whether `text` is well-formed UTF-8: every sequence complete, in its shortest form, and
// no surrogate or value past U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace nrw
