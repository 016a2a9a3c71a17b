// Parameter values bound through sqlite3_bind_*, by position or by name.
#include "sql/SqliteBinding.h"

#include <sqlite3.h>

#include "data/NamedParameters.h"
#include "data/SqlLiterals.h"
#include "nrw/Messages.h"
#include "sql/SqliteErrors.h"

namespace nrw::sqlite {

// The alternative the variant holds picks the bind call, and the result codes of all four meet in
// one check at the end.
void BindValue(sqlite3_stmt* statement, int index, const SqliteValue& value, TextLifetime lifetime,
               std::string_view sql) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(value)) {
    rc = sqlite3_bind_null(statement, index);
  } else if (const int64_t* integer = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(statement, index, *integer);
  } else if (const double* real = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(statement, index, *real);
  } else {
    const std::string_view text = std::get<std::string_view>(value);
    // The length is passed in bytes, so the view needs no terminating NUL. SQLITE_TRANSIENT copies
    // the text before the call returns; SQLITE_STATIC keeps only the pointer.
    rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                           lifetime == TextLifetime::Copied ? SQLITE_TRANSIENT : SQLITE_STATIC);
  }
  if (rc != SQLITE_OK)
    RaiseDatabaseError(sqlite3_db_handle(statement), StatementStart(sql));
}

void BindNamedParameters(sqlite3_stmt* statement,
                         const std::vector<std::pair<std::string, Variant>>& params,
                         std::string_view sql) {
  const int count = sqlite3_bind_parameter_count(statement);
  // SQLite numbers parameters from 1, so slot 0 stays unused: with two parameters the vector has
  // three slots.
  std::vector<bool> bound(count + 1, false);
  for (const auto& [given, value] : params) {
    const std::string name(BareParameterName(given));
    // SQLite keeps the prefix as part of the name, so the colon goes back on for the lookup; 0
    // means no such name.
    const int index = sqlite3_bind_parameter_index(statement, (":" + name).c_str());
    if (index == 0)
      RaiseDatabaseError(TrFormat("The statement has no parameter :{}", name), StatementStart(sql));
    std::string text;
    // Starts as monostate, so an Empty value needs no assignment and is bound as NULL.
    SqliteValue cell;
    switch (value.kind()) {
      case Variant::Kind::Empty:
        break;
      case Variant::Kind::Integer:
        cell = value.AsInteger();
        break;
      case Variant::Kind::Number:
        cell = value.AsFloat();
        break;
      case Variant::Kind::Text:
      case Variant::Kind::DateTime:
        text = value.kind() == Variant::Kind::DateTime ? sql::DateTimeText(value.AsDateTime())
                                                       : value.AsString();
        cell = std::string_view(text);
        break;
    }
    // `cell` may view `text`, which ends with this pass of the loop, long before the statement is
    // stepped; hence the copy.
    BindValue(statement, index, cell, TextLifetime::Copied, sql);
    bound[index] = true;
  }
  // SQLite would quietly read an unbound parameter as NULL, so a forgotten value is caught here.
  for (int index = 1; index <= count; ++index) {
    if (!bound[index]) {
      // The name comes with its prefix, so none is added; a nameless parameter gives a null
      // pointer.
      const char* name = sqlite3_bind_parameter_name(statement, index);
      RaiseDatabaseError(TrFormat("No value given for the parameter {}", name ? name : "?"),
                         StatementStart(sql));
    }
  }
}

}  // namespace nrw::sqlite
