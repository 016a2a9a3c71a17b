/*
 * Backs a test with a temporary SQLite file: the constructor creates it and keeps a writable
 * handle for Exec, and Open adds a second connection that stays the default until destruction.
 */
#include "support/FixtureDatabase.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "payroll/Schema.h"
#include "sql/SqliteDatabase.h"

namespace nrwtest {

FixtureDatabase::FixtureDatabase(bool withSchema) {
  char name[] = "/tmp/nrw-fixture-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0)
    throw std::runtime_error("cannot create a temporary database file");
  close(fd);
  path_ = name;
  writer_ = nrw::sqlite::OpenDatabase(path_, SQLITE_OPEN_READWRITE);
  if (withSchema)
    Exec(std::string(payroll::SqliteSchemaDdl()));
}

FixtureDatabase::~FixtureDatabase() {
  // The default is cleared before the connection it points to is destroyed, and the file is
  // removed after both handles are released.
  if (connection_)
    nrw::SetDefaultConnection(nullptr);
  connection_.reset();
  writer_.reset();
  std::remove(path_.c_str());
}

void FixtureDatabase::Exec(const std::string& sql) {
  nrw::sqlite::ExecuteScript(writer_.get(), sql);
}

nrw::Connection& FixtureDatabase::Open() {
  connection_ = nrw::OpenSqlite(path_);
  nrw::SetDefaultConnection(connection_.get());
  return *connection_;
}

}  // namespace nrwtest
