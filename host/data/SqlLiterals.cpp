// SQL literals in the plain syntax: dates and date-times as quoted ISO text, texts quoted
// with their quotes doubled.
#include "data/SqlLiterals.h"

namespace nrw::sql {

std::string DateLiteral(TDateTime value) {
  return "'" + FormatIsoDate(value) + "'";
}

std::string DateTimeText(TDateTime value) {
  return HasTimeOfDay(value) ? FormatIsoDateTime(value) : FormatIsoDate(value);
}

std::string DateTimeLiteral(TDateTime value) {
  return "'" + DateTimeText(value) + "'";
}

std::string TextLiteral(std::string_view value) {
  std::string literal;
  literal.reserve(value.size() + 2);
  literal += '\'';
  for (const char c : value) {
    if (c == '\'')
      literal += '\'';
    literal += c;
  }
  literal += '\'';
  return literal;
}

}  // namespace nrw::sql
