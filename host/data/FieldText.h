// Strict reading of a field's text as a whole number, a number or a date-time, shared by
// the result classes. A text that is not one raises EConvertError naming the field.
#pragma once

#include <cstdint>
#include <string_view>

#include "nrw/DateTime.h"

namespace nrw {

int64_t FieldTextAsInteger(std::string_view text, std::string_view field);
double FieldTextAsFloat(std::string_view text, std::string_view field);
// ISO 'YYYY-MM-DD[ HH:MM:SS.ZZZ]'; the empty text is the date 0.
TDateTime FieldTextAsDateTime(std::string_view text, std::string_view field);

// Shortest text that reads back as the same double ("1.5", "2", "0.1").
std::string_view FormatShortestFloat(double value, char (&buffer)[32]);

}  // namespace nrw
