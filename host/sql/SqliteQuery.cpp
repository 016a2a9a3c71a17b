// Streaming SQLite result. Values are read in SQLite's own storage class of each cell
// (dates are ISO text); NULL reads as 0, 0.0, empty text or the date 0. Numeric reads
// allocate nothing.
#include "sql/SqliteQuery.h"

#include <cmath>
#include <vector>

#include "data/FieldText.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "sql/SqliteErrors.h"

namespace nrw::sqlite {

SqliteQuery::SqliteQuery(StatementHandle statement, std::string statementStart,
                         std::shared_ptr<const StopToken> stop)
    : statement_(std::move(statement)),
      statementStart_(std::move(statementStart)),
      stop_(std::move(stop)) {
  const int count = sqlite3_column_count(statement_.get());
  std::vector<std::string> names;
  names.reserve(count);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement_.get(), i);
    names.emplace_back(name ? name : "");
  }
  const bool hasRow = Step();
  Start(std::move(names), hasRow);
}

bool SqliteQuery::Step() {
  stop_->ThrowIfRequested();
  const int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW)
    return true;
  if (rc == SQLITE_DONE)
    return false;
  // The progress handler ended the statement, or the lock wait gave up, because the run
  // was asked to stop: the stop is what happened, not a database error.
  stop_->ThrowIfRequested();
  RaiseDatabaseError(sqlite3_db_handle(statement_.get()), statementStart_);
}

int SqliteQuery::Type(int index) const {
  return sqlite3_column_type(statement_.get(), index);
}

std::string_view SqliteQuery::Text(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), index));
  return text ? std::string_view(text, sqlite3_column_bytes(statement_.get(), index))
              : std::string_view();
}

bool SqliteQuery::CellIsNull(int index) const {
  return Type(index) == SQLITE_NULL;
}

int64_t SqliteQuery::CellAsInteger(int index) const {
  switch (Type(index)) {
    case SQLITE_NULL:
      return 0;
    case SQLITE_INTEGER:
      return sqlite3_column_int64(statement_.get(), index);
    case SQLITE_FLOAT:
      return std::llround(sqlite3_column_double(statement_.get(), index));
    default:
      return FieldTextAsInteger(Text(index), Name(index));
  }
}

double SqliteQuery::CellAsFloat(int index) const {
  switch (Type(index)) {
    case SQLITE_NULL:
      return 0.0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement_.get(), index);
    default:
      return FieldTextAsFloat(Text(index), Name(index));
  }
}

std::string SqliteQuery::CellAsString(int index) const {
  switch (Type(index)) {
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

TDateTime SqliteQuery::CellAsDateTime(int index) const {
  switch (Type(index)) {
    case SQLITE_NULL:
      return 0;
    case SQLITE_TEXT:
      return FieldTextAsDateTime(Text(index), Name(index));
    default:
      // Dates are stored as ISO text; a number here is not a date of this database.
      throw EConvertError(
          TrFormat("Field '{}': '{}' is not a valid date", Name(index), CellAsString(index)));
  }
}

Variant SqliteQuery::CellAsVariant(int index) const {
  switch (Type(index)) {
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
