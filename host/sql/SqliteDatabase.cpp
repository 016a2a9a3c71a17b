// Opening, preparing, running scripts and closing on the SQLite C library, with its errors
// turned into the host's exceptions.
#include "sql/SqliteDatabase.h"

#include <sqlite3.h>

#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw::sqlite {

namespace {

// SQLite counts every allocation under one process-wide mutex unless told not to: with a
// run's read connections on threads of their own, that lock is where they all wait. The
// setting only takes before the library's first use; the counts are never read here.
void InitializeOnce() {
  static const bool initialized = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  (void)initialized;
}

}  // namespace

DatabaseHandle OpenDatabase(const std::string& path, int flags) {
  InitializeOnce();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) {
    const std::string reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    throw Exception(TrFormat("Cannot open the database file '{}': {}", path, reason));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  return db;
}

StatementHandle PrepareStatement(sqlite3* db, std::string_view sql, unsigned prepareFlags,
                                 std::string_view* tail) {
  sqlite3_stmt* raw = nullptr;
  const char* end = nullptr;
  const int rc =
      sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), prepareFlags, &raw, &end);
  StatementHandle statement(raw);
  if (rc != SQLITE_OK)
    RaiseDatabaseError(db, StatementStart(sql));
  if (tail)
    *tail = end ? sql.substr(static_cast<size_t>(end - sql.data())) : std::string_view();
  return statement;
}

void ExecuteScript(sqlite3* db, std::string_view sql) {
  const std::string text(sql);
  char* error = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    RaiseDatabaseError("SQLite: " + message, StatementStart(sql));
  }
}

void CloseDatabase(DatabaseHandle& db) {
  if (sqlite3_close(db.get()) != SQLITE_OK)
    RaiseDatabaseError(db.get(), "");
  (void)db.release();
}

}  // namespace nrw::sqlite
