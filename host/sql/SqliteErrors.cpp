// Database errors of SQLite: the message a user sees carries SQLite's own message and the
// start of the statement, enough to find the statement in a --trace-sql file.
#include "sql/SqliteErrors.h"

#include <sqlite3.h>

#include "nrw/Exception.h"

namespace nrw::sqlite {

void RaiseDatabaseError(std::string_view message, std::string_view statementStart) {
  if (statementStart.empty())
    throw EDatabaseError(std::string(message));
  throw EDatabaseError(std::string(message) + "\nSQL: " + std::string(statementStart));
}

void RaiseDatabaseError(sqlite3* db, std::string_view statementStart) {
  RaiseDatabaseError(std::string("SQLite: ") + sqlite3_errmsg(db), statementStart);
}

}  // namespace nrw::sqlite
