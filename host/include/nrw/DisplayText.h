// Text from outside (the command line, the database) made safe to show on a terminal or in
// a text report: control characters and bytes that are not UTF-8 are written as visible
// escapes, and a value echoed in a message is cut to a readable length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nrw {

// C0 and C1 controls and DEL as "\n", "\t", "\r" or "\xNN" (the code point, NN in hex), a
// backslash kept as it is, a byte that is no part of valid UTF-8 as "\xNN"; with
// `keepLineBreaks`, '\n' stays a line break.
std::string EscapeControls(std::string_view text, bool keepLineBreaks = false);

// EscapeControls, then at most `maxCodePoints` code points, the rest replaced by "…".
inline constexpr size_t kShownValueCodePoints = 80;
std::string ShownValue(std::string_view text, size_t maxCodePoints = kShownValueCodePoints);

}  // namespace nrw
