// Typed date literals and quoted texts for PostgreSQL.
#include "sql/PgLiterals.h"

#include "data/SqlLiterals.h"

namespace nrw::pg {

std::string DateLiteral(TDateTime value) {
  return "DATE '" + FormatIsoDate(value) + "'";
}

std::string DateTimeLiteral(TDateTime value) {
  if (!HasTimeOfDay(value))
    return DateLiteral(value);
  return "TIMESTAMP '" + FormatIsoDateTime(value) + "'";
}

std::string TextLiteral(std::string_view value) {
  // The plain quoting: only the quote is special in a standard string.
  return sql::TextLiteral(value);
}

}  // namespace nrw::pg
