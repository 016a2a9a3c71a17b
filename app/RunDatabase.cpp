// Checking and opening the payroll database of a run.
#include "app/RunDatabase.h"

#include <filesystem>

#include "app/Duration.h"
#include "app/UsageError.h"
#include "nrw/Postgres.h"

namespace nrw::app {

namespace fs = std::filesystem;

void CheckDatabaseFile(const std::string& database) {
  if (database.empty())
    throw UsageError("--db: no database file given");
  if (database.find("://") != std::string::npos)
    throw UsageError("--db: only SQLite files and postgresql:// connections are supported");
  std::error_code error;
  if (!fs::exists(database, error))
    throw UsageError("database file not found: " + database);
  if (!fs::is_regular_file(database, error))
    throw UsageError("not a database file: " + database);
}

std::string PlainFilePath(const std::string& path) {
  return path.front() == '/' ? path : "./" + path;
}

bool IsPostgresDatabase(const std::string& database) {
  std::error_code error;
  return IsPostgresConnectionString(database) && !fs::exists(database, error);
}

void CheckDatabase(const std::string& database, const std::string& statementTimeout) {
  if (!IsPostgresDatabase(database)) {
    if (!statementTimeout.empty())
      throw UsageError("--statement-timeout applies to a PostgreSQL database only");
    CheckDatabaseFile(database);
    return;
  }
  try {
    CheckPostgresConnectionString(database);
  } catch (const Exception& error) {
    throw UsageError(std::string("--db: ") + error.what());
  }
  if (!statementTimeout.empty())
    ParseDuration(statementTimeout);
}

std::unique_ptr<Connection> OpenRunDatabase(const std::string& database,
                                            const std::string& statementTimeout) {
  if (!IsPostgresDatabase(database))
    return OpenSqlite(PlainFilePath(database));
  PostgresOptions options;
  if (!statementTimeout.empty())
    options.statementTimeoutMs = ParseDuration(statementTimeout);
  return OpenPostgres(database, options);
}

}  // namespace nrw::app
