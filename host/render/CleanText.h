// Text from the database made safe to print: whatever its bytes, the result is UTF-8 without
// control characters, so no file breaks and no terminal or reader acts on what a name holds.
#pragma once

#include <string>
#include <string_view>

namespace nrw::render {

// Valid UTF-8 for any bytes: a byte that does not belong to a well-formed sequence and
// every control character other than tab become U+FFFD; tabs become blanks.
std::string CleanText(std::string_view text);
// The same, appended to `out`.
void AppendCleanText(std::string& out, std::string_view text);

}  // namespace nrw::render
