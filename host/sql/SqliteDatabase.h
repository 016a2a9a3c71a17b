// Opening SQLite files, preparing statements and running scripts, every failure raised the
// same way (SqliteErrors.h). The one SQLite layer of the tree: the host's connection, the
// demo generator's writer and the tests' helpers all go through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sql/SqliteErrors.h"
#include "sql/SqliteHandles.h"

namespace nrw::sqlite {

// Which file a connection has open: its device and inode, as the descriptor SQLite reads
// through has them, whatever name the file has now.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool Known() const { return inode != 0; }
  bool operator==(const FileIdentity&) const = default;
};

// Opens `path` with the sqlite3_open_v2 `flags` (SQLITE_OPEN_READONLY, ...), extended
// result codes on. Raises Exception "Cannot open the database file '<path>': <reason>".
// `opened`, when given, receives the identity of the database file SQLite opened (unknown
// when SQLite opened none yet, as for an in-memory database).
DatabaseHandle OpenDatabase(const std::string& path, int flags, FileIdentity* opened = nullptr);

// Prepares the first statement of `sql`; `tail` (when given) receives the text after it.
// Raises EDatabaseError; an empty statement gives an empty handle.
StatementHandle PrepareStatement(sqlite3* db, std::string_view sql, unsigned prepareFlags = 0,
                                 std::string_view* tail = nullptr);

// Runs every statement of `sql`, dropping any rows; raises EDatabaseError.
void ExecuteScript(sqlite3* db, std::string_view sql);

// Closes the database now, raising EDatabaseError when SQLite cannot (the handle's own
// deleter, used on every other path, cannot report).
void CloseDatabase(DatabaseHandle& db);

}  // namespace nrw::sqlite
