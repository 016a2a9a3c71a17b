// Opening, preparing, running scripts and closing on the SQLite C library, with its errors
// turned into the host's exceptions.
#include "sql/SqliteDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw::sqlite {

namespace {

// The identity of the database file being opened on this thread, while OpenDatabase asks
// for one. SQLite learns the inode of every file it opens with fstat on its descriptor
// (also on one it reuses instead of opening the file again); the first regular file it
// looks at while opening a connection is the database itself.
thread_local FileIdentity* openingIdentity = nullptr;
using FstatFunction = int (*)(int, struct stat*);
FstatFunction systemFstat = nullptr;

int RecordingFstat(int fd, struct stat* info) {
  const int rc = systemFstat(fd, info);
  if (rc == 0 && openingIdentity != nullptr && !openingIdentity->Known() && S_ISREG(info->st_mode))
    *openingIdentity = {static_cast<uint64_t>(info->st_dev), static_cast<uint64_t>(info->st_ino)};
  return rc;
}

// SQLite counts every allocation under one process-wide mutex unless told not to: with a
// run's read connections on threads of their own, that lock is where they all wait. The
// setting only takes before the library's first use; the counts are never read here. The
// system call is replaced before any connection is open, as SQLite requires.
void InitializeOnce() {
  static const bool initialized = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    if (sqlite3_initialize() != SQLITE_OK)
      return false;
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (vfs != nullptr && vfs->iVersion >= 3 && vfs->xGetSystemCall != nullptr) {
      systemFstat = reinterpret_cast<FstatFunction>(vfs->xGetSystemCall(vfs, "fstat"));
      if (systemFstat != nullptr)
        vfs->xSetSystemCall(vfs, "fstat", reinterpret_cast<sqlite3_syscall_ptr>(RecordingFstat));
    }
    return true;
  }();
  (void)initialized;
}

}  // namespace

DatabaseHandle OpenDatabase(const std::string& path, int flags, FileIdentity* opened) {
  InitializeOnce();
  FileIdentity identity;
  openingIdentity = &identity;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  openingIdentity = nullptr;
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) {
    const std::string reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    throw Exception(TrFormat("Cannot open the database file '{}': {}", path, reason));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  if (opened != nullptr)
    *opened = identity;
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
    RaiseDatabaseError(db, message, StatementStart(sql));
  }
}

void CloseDatabase(DatabaseHandle& db) {
  if (sqlite3_close(db.get()) != SQLITE_OK)
    RaiseDatabaseError(db.get(), "");
  (void)db.release();
}

}  // namespace nrw::sqlite
