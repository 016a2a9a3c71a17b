// The payroll database of a run: checking what --db names (a SQLite file or a PostgreSQL
// connection) and opening it for a run.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "nrw/Connection.h"

namespace nrw::app {

// Raises UsageError unless `database` names an existing regular file that is empty or
// begins as a SQLite database does.
void CheckDatabaseFile(const std::string& database);

// True for a PostgreSQL connection string, unless a file of that name exists
// ("dbname=x.db" can be both).
bool IsPostgresDatabase(const std::string& database);

// Raises UsageError unless `database` is an existing SQLite file or a PostgreSQL connection
// string without a password, and `statementTimeout` is empty or (PostgreSQL only) a
// duration. Nothing is opened.
void CheckDatabase(const std::string& database, const std::string& statementTimeout = "");

// Opens the database CheckDatabase accepted for the run of `stop`: SQLite read-only, or a
// PostgreSQL session. A SQLite file on a read-only file system whose write-ahead log holds
// nothing is opened immutable (no lock, no shared-memory file), which `notices` is told.
// Raises Exception when it cannot, EInterrupted when the run is asked to stop meanwhile.
std::unique_ptr<Connection> OpenRunDatabase(const std::string& database,
                                            const std::string& statementTimeout,
                                            std::shared_ptr<StopToken> stop,
                                            std::ostream* notices = nullptr);

// Raises UsageError naming `database` and the tables of the payroll schema it lacks, when
// it lacks any: an empty or foreign database would otherwise fail at the first statement
// with a bare "no such table".
void CheckPayrollTables(Connection& connection, const std::string& database);

// SQLite reads a name beginning with "file:" as a URI with options; a path that begins with
// "/" or "./" is always a plain file name.
std::string PlainFilePath(const std::string& path);

}  // namespace nrw::app
