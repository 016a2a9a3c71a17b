// Counting the characters of UTF-8 text. A character is a code point, as everywhere in the
// host: field sizes, column widths and name limits are all counted this way.
// Internal to the host library.
#pragma once

#include <cstddef>
#include <string_view>

namespace nrw {

// Code points of `text`: every byte that does not continue a sequence. Text that is not
// valid UTF-8 still gets a count (each stray byte counts once).
size_t CountCodePoints(std::string_view text);

// Whether `text` is well-formed UTF-8 (lead bytes followed by as many continuation bytes
// as they announce).
bool IsValidUtf8(std::string_view text);

}  // namespace nrw
