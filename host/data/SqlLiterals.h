// SQL literals in the host's plain syntax: dates and date-times as quoted ISO text (how
// SQLite stores them, so text comparisons agree with date order), texts between quotes with
// each quote doubled. The syntax of SQLite's connection, and of ValorParaSQL when no
// connection is set.
#pragma once

#include <string>
#include <string_view>

#include "nrw/DateTime.h"

namespace nrw::sql {

// 'YYYY-MM-DD'
std::string DateLiteral(TDateTime value);
// 'YYYY-MM-DD HH:MM:SS.ZZZ', or 'YYYY-MM-DD' when the time of day is zero.
std::string DateTimeLiteral(TDateTime value);
// The text between single quotes, each quote doubled.
std::string TextLiteral(std::string_view value);

// The text a date-time is bound as: the date-time literal without its quotes.
std::string DateTimeText(TDateTime value);

}  // namespace nrw::sql
