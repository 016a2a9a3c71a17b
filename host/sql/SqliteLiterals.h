// SQL literals in SQLite's syntax. Dates are stored as ISO text, so a date literal is the
// quoted 'YYYY-MM-DD' and text comparisons agree with date order.
#pragma once

#include <string>
#include <string_view>

#include "nrw/DateTime.h"

namespace nrw::sqlite {

// 'YYYY-MM-DD'
std::string DateLiteral(TDateTime value);
// 'YYYY-MM-DD HH:MM:SS.ZZZ', or 'YYYY-MM-DD' when the time of day is zero.
std::string DateTimeLiteral(TDateTime value);
// The text between single quotes, each quote doubled.
std::string TextLiteral(std::string_view value);

// The text a date-time is bound as: the date-time literal without its quotes.
std::string DateTimeText(TDateTime value);

}  // namespace nrw::sqlite
