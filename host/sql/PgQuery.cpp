// Streaming PostgreSQL result over a cursor. Values arrive as text (ISO dates, exact
// numeric digits) and are read by their column's server type: integers and booleans as
// whole numbers, numeric as exact decimal text (an integral value as a whole number, as
// SQLite keeps it), dates and timestamps as ISO text to the millisecond. NULL reads as 0,
// 0.0, empty text or the date 0.
#include "sql/PgQuery.h"

#include <libpq-fe.h>

#include <cmath>

#include "data/FieldText.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw::pg {
namespace {

using ColumnKind = PgQuery::ColumnKind;

ColumnKind KindOf(Oid type) {
  switch (type) {
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
    case 26:  // oid
      return ColumnKind::Integer;
    case 16:  // bool
      return ColumnKind::Boolean;
    case 700:  // float4
    case 701:  // float8
      return ColumnKind::Float;
    case 1700:  // numeric
      return ColumnKind::Numeric;
    case 1082:  // date
      return ColumnKind::Date;
    case 1114:  // timestamp
    case 1184:  // timestamptz (the session's time zone is UTC)
      return ColumnKind::Timestamp;
    default:
      return ColumnKind::Text;
  }
}

// "2025-01-31 23:59:59.999999+00" -> "2025-01-31 23:59:59.999": the host's date-times
// count milliseconds (the rest is cut, not rounded, so the day never changes).
std::string_view TimestampText(std::string_view text) {
  if (text.size() > 19 && (text[19] == '+' || text[19] == '-'))
    return text.substr(0, 19);
  if (text.size() > 20 && text[19] == '.') {
    size_t end = 20;
    while (end < text.size() && end < 23 && text[end] >= '0' && text[end] <= '9')
      ++end;
    return text.substr(0, end);
  }
  return text;
}

// The exact digits of a numeric without the zeros that end its fraction ("12.50" ->
// "12.5", "5.00" -> "5"): the same text SQLite gives for the same value.
std::string_view NumericText(std::string_view text) {
  if (text.find('.') == std::string_view::npos || text.find_first_of("eE") != text.npos)
    return text;
  size_t end = text.size();
  while (end > 0 && text[end - 1] == '0')
    --end;
  if (end > 0 && text[end - 1] == '.')
    --end;
  return text.substr(0, end);
}

// A numeric that is a whole number within int64, as SQLite stores an integral NUMERIC.
bool NumericAsWhole(std::string_view text, int64_t& value) {
  const std::string_view digits = NumericText(text);
  if (digits.empty() || digits.find_first_not_of("-0123456789") != std::string_view::npos)
    return false;
  try {
    value = FieldTextAsInteger(digits, "");
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

}  // namespace

PgQuery::PgQuery(std::shared_ptr<PgSession> session, const PgStatement& statement,
                 std::string statementStart)
    : session_(std::move(session)),
      cursor_(session_->NextCursorName()),
      fetch_("FETCH FORWARD " + std::to_string(kFetchRows) + " FROM " + cursor_),
      statementStart_(std::move(statementStart)) {
  session_->CursorOpened();
  open_ = true;
  bool hasRow = false;
  try {
    session_->ExecBound("DECLARE " + cursor_ + " NO SCROLL CURSOR FOR " + statement.text, statement,
                        statementStart_);
    hasRow = Fetch();
  } catch (...) {
    session_->CursorClosed();
    open_ = false;
    throw;
  }
  const int count = PQnfields(batch_.get());
  std::vector<std::string> names;
  names.reserve(count);
  kinds_.reserve(count);
  for (int i = 0; i < count; ++i) {
    const char* name = PQfname(batch_.get(), i);
    names.emplace_back(name ? name : "");
    kinds_.push_back(KindOf(PQftype(batch_.get(), i)));
  }
  Start(std::move(names), hasRow);
}

PgQuery::~PgQuery() {
  if (!open_)
    return;
  batch_.reset();
  // A failed CLOSE (connection lost, transaction aborted or ended) leaves nothing to free.
  if (session_->InTransaction())
    session_->ExecQuietly("CLOSE " + cursor_);
  session_->CursorClosed();
}

bool PgQuery::Fetch() {
  batch_ = session_->Exec(fetch_, statementStart_);
  rows_ = PQntuples(batch_.get());
  row_ = 0;
  last_ = rows_ < kFetchRows;
  return rows_ > 0;
}

bool PgQuery::Step() {
  if (++row_ < rows_)
    return true;
  return !last_ && Fetch();
}

std::string_view PgQuery::Text(int index) const {
  return std::string_view(PQgetvalue(batch_.get(), row_, index),
                          PQgetlength(batch_.get(), row_, index));
}

bool PgQuery::CellIsNull(int index) const {
  return PQgetisnull(batch_.get(), row_, index);
}

int64_t PgQuery::CellAsInteger(int index) const {
  if (CellIsNull(index))
    return 0;
  const std::string_view text = Text(index);
  switch (kinds_[index]) {
    case ColumnKind::Boolean:
      return text == "t" ? 1 : 0;
    case ColumnKind::Float:
    case ColumnKind::Numeric: {
      int64_t whole = 0;
      if (kinds_[index] == ColumnKind::Numeric && NumericAsWhole(text, whole))
        return whole;
      return std::llround(FieldTextAsFloat(text, Name(index)));
    }
    default:
      return FieldTextAsInteger(text, Name(index));
  }
}

double PgQuery::CellAsFloat(int index) const {
  if (CellIsNull(index))
    return 0.0;
  const std::string_view text = Text(index);
  if (kinds_[index] == ColumnKind::Boolean)
    return text == "t" ? 1.0 : 0.0;
  // A numeric's digits read as the double nearest to their exact value.
  return FieldTextAsFloat(text, Name(index));
}

std::string PgQuery::CellAsString(int index) const {
  if (CellIsNull(index))
    return {};
  const std::string_view text = Text(index);
  switch (kinds_[index]) {
    case ColumnKind::Boolean:
      return text == "t" ? "1" : "0";
    case ColumnKind::Numeric:
      return std::string(NumericText(text));
    case ColumnKind::Timestamp:
      return std::string(TimestampText(text));
    default:
      return std::string(text);
  }
}

TDateTime PgQuery::CellAsDateTime(int index) const {
  if (CellIsNull(index))
    return 0;
  switch (kinds_[index]) {
    case ColumnKind::Date:
    case ColumnKind::Text:
      return FieldTextAsDateTime(Text(index), Name(index));
    case ColumnKind::Timestamp:
      return FieldTextAsDateTime(TimestampText(Text(index)), Name(index));
    default:
      // As on SQLite: a number is not a date of this database.
      throw EConvertError(
          TrFormat("Field '{}': '{}' is not a valid date", Name(index), CellAsString(index)));
  }
}

Variant PgQuery::CellAsVariant(int index) const {
  if (CellIsNull(index))
    return {};
  switch (kinds_[index]) {
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
      return Variant(CellAsInteger(index));
    case ColumnKind::Float:
      return Variant(CellAsFloat(index));
    case ColumnKind::Numeric: {
      int64_t whole = 0;
      if (NumericAsWhole(Text(index), whole))
        return Variant(whole);
      return Variant(CellAsFloat(index));
    }
    default:
      return Variant(CellAsString(index));
  }
}

}  // namespace nrw::pg
