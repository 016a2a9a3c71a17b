// Database errors of SQLite: the message a user sees carries SQLite's own message and the
// start of the statement, enough to find the statement in a --trace-sql file.
#include "sql/SqliteErrors.h"

#include <sqlite3.h>

#include "nrw/Exception.h"

namespace nrw::sqlite {
namespace {

constexpr size_t kStatementStartBytes = 200;

}  // namespace

std::string StatementStart(std::string_view sql) {
  if (sql.size() <= kStatementStartBytes)
    return std::string(sql);
  size_t end = kStatementStartBytes;
  // Back up to the first byte of a UTF-8 character.
  while (end > 0 && (static_cast<unsigned char>(sql[end]) & 0xC0) == 0x80)
    --end;
  return std::string(sql.substr(0, end)) + "...";
}

void RaiseDatabaseError(std::string_view message, std::string_view statementStart) {
  if (statementStart.empty())
    throw EDatabaseError(std::string(message));
  throw EDatabaseError(std::string(message) + "\nSQL: " + std::string(statementStart));
}

void RaiseDatabaseError(sqlite3* db, std::string_view statementStart) {
  RaiseDatabaseError(std::string("SQLite: ") + sqlite3_errmsg(db), statementStart);
}

}  // namespace nrw::sqlite
