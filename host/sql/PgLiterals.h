// SQL literals in PostgreSQL's syntax: typed DATE and TIMESTAMP literals, so that
// comparisons with DATE columns are date comparisons; texts quoted with their quotes doubled
// (the session keeps standard_conforming_strings on, so backslashes are plain characters).
#pragma once

#include <string>
#include <string_view>

#include "nrw/DateTime.h"

namespace nrw::pg {

// DATE 'YYYY-MM-DD'
std::string DateLiteral(TDateTime value);
// TIMESTAMP 'YYYY-MM-DD HH:MM:SS.ZZZ', or DATE 'YYYY-MM-DD' when the time of day is zero.
std::string DateTimeLiteral(TDateTime value);
std::string TextLiteral(std::string_view value);

}  // namespace nrw::pg
