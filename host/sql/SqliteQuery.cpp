// Streaming SQLite result. Values are read in SQLite's own storage class of each cell
// (dates are ISO text); NULL reads as 0, 0.0, empty text or the date 0. Numeric reads
// allocate nothing.
#include "sql/SqliteQuery.h"

#include <cmath>

#include "data/FieldText.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "sql/SqliteErrors.h"

namespace nrw::sqlite {

SqliteQuery::SqliteQuery(StatementHandle statement, std::string statementStart)
    : statement_(std::move(statement)), statementStart_(std::move(statementStart)) {
  const int count = sqlite3_column_count(statement_.get());
  names_.reserve(count);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement_.get(), i);
    names_.emplace_back(name ? name : "");
  }
  Step();
}

void SqliteQuery::Step() {
  ThrowIfInterrupted();
  const int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW)
    return;
  eof_ = true;
  // sqlite3_interrupt ends the statement with SQLITE_INTERRUPT: the run was asked to stop.
  if (rc == SQLITE_INTERRUPT)
    ThrowIfInterrupted();
  if (rc != SQLITE_DONE)
    RaiseDatabaseError(sqlite3_db_handle(statement_.get()), statementStart_);
}

void SqliteQuery::Next() {
  if (eof_)
    return;
  moved_ = true;
  Step();
}

void SqliteQuery::First() {
  if (moved_)
    throw Exception(Tr("A streaming result cannot return to its first row (use CDS to buffer it)"));
}

const std::string& SqliteQuery::FieldName(int index) const {
  if (index < 0 || index >= FieldCount())
    throw Exception(TrFormat("Field index {} out of range", index));
  return names_[index];
}

void SqliteQuery::CheckRead(int index) const {
  if (static_cast<unsigned>(index) >= names_.size())
    throw Exception(TrFormat("Field index {} out of range", index));
  if (eof_)
    throw Exception(TrFormat("Field '{}' read past the end of the result", names_[index]));
}

std::string_view SqliteQuery::Text(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), index));
  return text ? std::string_view(text, sqlite3_column_bytes(statement_.get(), index))
              : std::string_view();
}

bool SqliteQuery::IsNull(int index) const {
  CheckRead(index);
  return sqlite3_column_type(statement_.get(), index) == SQLITE_NULL;
}

int64_t SqliteQuery::AsInteger(int index) const {
  CheckRead(index);
  switch (sqlite3_column_type(statement_.get(), index)) {
    case SQLITE_NULL:
      return 0;
    case SQLITE_INTEGER:
      return sqlite3_column_int64(statement_.get(), index);
    case SQLITE_FLOAT:
      return std::llround(sqlite3_column_double(statement_.get(), index));
    default:
      return FieldTextAsInteger(Text(index), names_[index]);
  }
}

double SqliteQuery::AsFloat(int index) const {
  CheckRead(index);
  switch (sqlite3_column_type(statement_.get(), index)) {
    case SQLITE_NULL:
      return 0.0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement_.get(), index);
    default:
      return FieldTextAsFloat(Text(index), names_[index]);
  }
}

std::string SqliteQuery::AsString(int index) const {
  CheckRead(index);
  switch (sqlite3_column_type(statement_.get(), index)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_column_int64(statement_.get(), index));
    case SQLITE_FLOAT: {
      char buffer[32];
      return std::string(
          FormatShortestFloat(sqlite3_column_double(statement_.get(), index), buffer));
    }
    default:
      return std::string(Text(index));
  }
}

TDateTime SqliteQuery::AsDateTime(int index) const {
  CheckRead(index);
  switch (sqlite3_column_type(statement_.get(), index)) {
    case SQLITE_NULL:
      return 0;
    case SQLITE_TEXT:
      return FieldTextAsDateTime(Text(index), names_[index]);
    default:
      // Dates are stored as ISO text; a number here is not a date of this database.
      throw EConvertError(
          TrFormat("Field '{}': '{}' is not a valid date", names_[index], AsString(index)));
  }
}

Variant SqliteQuery::AsVariant(int index) const {
  CheckRead(index);
  switch (sqlite3_column_type(statement_.get(), index)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return Variant(static_cast<int64_t>(sqlite3_column_int64(statement_.get(), index)));
    case SQLITE_FLOAT:
      return Variant(sqlite3_column_double(statement_.get(), index));
    default:
      return Variant(std::string(Text(index)));
  }
}

}  // namespace nrw::sqlite
