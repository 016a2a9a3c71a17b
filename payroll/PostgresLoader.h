// Loading the demo payroll into a PostgreSQL database: the schema created from
// payroll/schema.sql as it is, the rows of the SQLite demo for the same options copied
// with COPY, then the indexes and ANALYZE, all in one transaction.
#pragma once

#include <string>

#include "nrw/Exception.h"
#include "payroll/DemoDatabase.h"

namespace payroll {

// The database already holds tables and the load was not forced.
class DatabaseNotEmpty : public nrw::Exception {
 public:
  using nrw::Exception::Exception;
};

// Builds the SQLite demo for `options` (its path ignored) in a temporary folder and loads
// it into the database of `conninfo`. A database that already holds tables is refused
// unless options.force; force drops the payroll tables first and leaves any other table
// alone (DatabaseNotEmpty otherwise). Raises nrw::Exception with a message for the user; on failure
// the database is left as it was.
void GenerateDemoPostgres(const DemoOptions& options, const std::string& conninfo);

}  // namespace payroll
