// A small payroll database for one test: a temporary SQLite file with the payroll schema,
// filled with the rows the test writes, then opened read-only as the host's default
// connection, as nrw opens a real one.
#pragma once

#include <memory>
#include <string>

#include "nrw/Connection.h"
#include "sql/SqliteHandles.h"

namespace nrwtest {

class FixtureDatabase {
 public:
  // Creates the file and the schema (withSchema false: an empty database).
  explicit FixtureDatabase(bool withSchema = true);
  ~FixtureDatabase();
  FixtureDatabase(const FixtureDatabase&) = delete;
  FixtureDatabase& operator=(const FixtureDatabase&) = delete;

  // Runs statements (inserts, ...) through a writable handle; raises EDatabaseError.
  void Exec(const std::string& sql);

  // Opens the file read-only with the host's SQLite connection and makes it the default
  // connection until the fixture ends. Call after the rows are written.
  nrw::Connection& Open();

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  nrw::sqlite::DatabaseHandle writer_;
  std::unique_ptr<nrw::Connection> connection_;
};

}  // namespace nrwtest
