// Database errors of SQLite: the message a user sees carries SQLite's own message and the
// start of the statement, enough to find the statement in a --trace-sql file; the kind
// follows from SQLite's result code.
#include "sql/SqliteErrors.h"

#include <sqlite3.h>

#include "nrw/Exception.h"

namespace nrw::sqlite {
namespace {

EDatabaseError::Kind KindOf(int code) {
  switch (code & 0xFF) {
    case SQLITE_INTERRUPT:
      return EDatabaseError::Kind::Cancelled;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      // The wait for another connection's lock was given up.
      return EDatabaseError::Kind::TimedOut;
    default:
      return EDatabaseError::Kind::Failed;
  }
}

[[noreturn]] void Raise(int code, std::string_view message, std::string_view statementStart) {
  EDatabaseError::Parts parts;
  parts.engine = EDatabaseError::Engine::Sqlite;
  parts.kind = KindOf(code);
  parts.sqliteCode = code;
  parts.message = message;
  parts.statement = statementStart;
  throw EDatabaseError(std::move(parts));
}

}  // namespace

void RaiseDatabaseError(std::string_view message, std::string_view statementStart) {
  Raise(0, message, statementStart);
}

void RaiseDatabaseError(sqlite3* db, std::string_view message, std::string_view statementStart) {
  Raise(sqlite3_extended_errcode(db), message, statementStart);
}

void RaiseDatabaseError(sqlite3* db, std::string_view statementStart) {
  RaiseDatabaseError(db, sqlite3_errmsg(db), statementStart);
}

}  // namespace nrw::sqlite
