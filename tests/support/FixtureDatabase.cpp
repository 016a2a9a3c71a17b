#include "support/FixtureDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "payroll/Schema.h"

namespace nrwtest {

FixtureDatabase::FixtureDatabase(bool withSchema) {
  char name[] = "/tmp/nrw-fixture-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0)
    throw std::runtime_error("cannot create a temporary database file");
  close(fd);
  path_ = name;
  if (sqlite3_open(path_.c_str(), &writer_) != SQLITE_OK) {
    throw std::runtime_error("cannot open " + path_);
  }
  if (withSchema)
    Exec(std::string(payroll::SqliteSchemaDdl()));
}

FixtureDatabase::~FixtureDatabase() {
  if (connection_)
    nrw::SetDefaultConnection(nullptr);
  connection_.reset();
  sqlite3_close(writer_);
  std::remove(path_.c_str());
}

void FixtureDatabase::Exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(writer_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    ADD_FAILURE() << "fixture SQL failed: " << message << "\n" << sql.substr(0, 400);
  }
}

nrw::Connection& FixtureDatabase::Open() {
  connection_ = nrw::OpenSqlite(path_);
  nrw::SetDefaultConnection(connection_.get());
  return *connection_;
}

}  // namespace nrwtest
