// Loading the demo payroll into a PostgreSQL database. The generator's rows go straight to
// the server in binary COPY, on several sessions at once, into new tables under names of
// the load's own; their keys and indexes are built after the rows, side by side, and their
// statistics gathered. Only then does one short transaction drop the old payroll tables
// and rename the new ones in their place: until it commits the old tables are never
// touched, so a stop or a failure before it leaves them exactly as they were (and drops
// what the load wrote), and after it the load is complete.
#pragma once

#include <functional>
#include <string>

#include "nrw/Exception.h"
#include "payroll/DemoDatabase.h"

namespace payroll {

// The database already holds tables and the load was not forced.
class DatabaseNotEmpty : public nrw::Exception {
 public:
  using nrw::Exception::Exception;
};

// Another load into the same database is under way.
class LoadInProgress : public nrw::Exception {
 public:
  using nrw::Exception::Exception;
};

// Steps done of all the load's steps, as it goes; called on the loading thread.
using LoadProgress = std::function<void(int done, int total)>;

// Loads the demo for `options` (its path ignored; options.threads sessions and as many
// threads making rows) into the database of `conninfo`. The rows are those of the SQLite
// demo of the same options. A database that already holds tables is refused unless
// options.force; force replaces the payroll tables and leaves any other table alone
// (DatabaseNotEmpty otherwise). Raises nrw::Exception with a message for the user, and
// nrw::EInterrupted when a stop was asked for (nrw/Interrupt.h); either way the database is
// left as it was.
void GenerateDemoPostgres(const DemoOptions& options, const std::string& conninfo,
                          const LoadProgress& progress = nullptr);

}  // namespace payroll
