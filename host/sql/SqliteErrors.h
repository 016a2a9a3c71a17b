// Database errors of SQLite as EDatabaseError: SQLite's own message, then (when there is
// one) the start of the statement that failed: "SQLite: <message>\nSQL: <start>".
#pragma once

#include <string>
#include <string_view>

#include "sql/StatementStart.h"

struct sqlite3;

namespace nrw::sqlite {

using nrw::StatementStart;

[[noreturn]] void RaiseDatabaseError(sqlite3* db, std::string_view statementStart);
[[noreturn]] void RaiseDatabaseError(std::string_view message, std::string_view statementStart);

}  // namespace nrw::sqlite
