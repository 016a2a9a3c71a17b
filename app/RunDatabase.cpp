// Checks and paths of the payroll database file.
#include "app/RunDatabase.h"

#include <filesystem>

#include "app/UsageError.h"

namespace nrw::app {

namespace fs = std::filesystem;

void CheckDatabaseFile(const std::string& database) {
  if (database.empty())
    throw UsageError("--db: no database file given");
  if (database.find("://") != std::string::npos)
    throw UsageError("--db " + database + ": only SQLite database files are supported");
  std::error_code error;
  if (!fs::exists(database, error))
    throw UsageError("database file not found: " + database);
  if (!fs::is_regular_file(database, error))
    throw UsageError("not a database file: " + database);
}

std::string PlainFilePath(const std::string& path) {
  return path.front() == '/' ? path : "./" + path;
}

}  // namespace nrw::app
