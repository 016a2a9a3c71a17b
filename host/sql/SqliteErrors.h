// Database errors of SQLite as EDatabaseError: SQLite's own message and extended result
// code, and (when there is one) the start of the statement that failed.
#pragma once

#include <string>
#include <string_view>

#include "sql/StatementStart.h"

struct sqlite3;

namespace nrw::sqlite {

using nrw::StatementStart;

// The error SQLite reports on `db` now.
[[noreturn]] void RaiseDatabaseError(sqlite3* db, std::string_view statementStart);
// An error of SQLite's that sqlite3_exec gave as text, with the connection's code.
[[noreturn]] void RaiseDatabaseError(sqlite3* db, std::string_view message,
                                     std::string_view statementStart);
// A statement the host refuses before SQLite sees it (`message` is the host's own).
[[noreturn]] void RaiseDatabaseError(std::string_view message, std::string_view statementStart);

}  // namespace nrw::sqlite
