// Owning handles of the SQLite C library: a connection and a prepared statement, each
// released by its deleter however the owner's scope ends.
#pragma once

#include <sqlite3.h>

#include <memory>

namespace nrw::sqlite {

struct CloseDatabase {
  // close_v2 defers the close while statements are still alive, so the order in which a
  // connection and its results are destroyed does not matter.
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

}  // namespace nrw::sqlite
