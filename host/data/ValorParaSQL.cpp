// SQL literals of values in the default connection's syntax (the plain one when no connection is
// set): whole numbers as numbers, texts quoted, date-times as the plain literal (time of day
// kept) or, with the field type date, as the date literal.
#include <charconv>
#include <cmath>
#include <string>

#include "data/DefaultConnectionAccess.h"
#include "data/SqlLiterals.h"
#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw {
namespace {

std::string NumberLiteral(double value) {
  if (!std::isfinite(value))
    throw Exception(Tr("ValorParaSQL: a number that is not finite has no SQL literal"));
  // Whole numbers as integers: 5002.0 -> 5002.
  if (value == std::trunc(value) && std::fabs(value) < 9.2e18)
    return std::to_string(static_cast<int64_t>(value));
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string DateLiteral(TDateTime value) {
  const Connection* connection = FindDefaultConnection();
  return connection ? connection->DateLiteral(value) : sql::DateLiteral(value);
}

std::string DateTimeLiteral(TDateTime value) {
  const Connection* connection = FindDefaultConnection();
  return connection ? connection->DateTimeLiteral(value) : sql::DateTimeLiteral(value);
}

std::string TextLiteral(std::string_view value) {
  const Connection* connection = FindDefaultConnection();
  return connection ? connection->TextLiteral(value) : sql::TextLiteral(value);
}

}  // namespace

std::string ValorParaSQL(const Variant& value) {
  return ValorParaSQL(value, TnSqlFieldType::Unknown);
}

std::string ValorParaSQL(const Variant& value, TnSqlFieldType type) {
  if (value.IsEmpty())
    return "NULL";
  if (type == TnSqlFieldType::Date)
    return DateLiteral(value.AsDateTime());  // text must be an ISO date (EConvertError)
  switch (value.kind()) {
    case Variant::Kind::Integer:
      return std::to_string(value.AsInteger());
    case Variant::Kind::Number:
      return NumberLiteral(value.AsFloat());
    case Variant::Kind::DateTime:
      return DateTimeLiteral(value.AsDateTime());
    default:
      return TextLiteral(value.AsString());
  }
}

}  // namespace nrw
