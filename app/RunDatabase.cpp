// Checking and opening the payroll database of a run.
#include "app/RunDatabase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>

#include "app/Duration.h"
#include "app/UsageError.h"
#include "nrw/Messages.h"
#include "nrw/Postgres.h"
#include "payroll/Schema.h"

namespace nrw::app {

namespace fs = std::filesystem;

void CheckDatabaseFile(const std::string& database) {
  if (database.empty())
    throw UsageError(Tr("--db: no database file given"));
  if (database.find("://") != std::string::npos)
    throw UsageError(Tr("--db: only SQLite files and postgresql:// connections are supported"));
  std::error_code error;
  if (!fs::exists(database, error))
    throw UsageError(TrFormat("database file not found: {}", database));
  if (!fs::is_regular_file(database, error))
    throw UsageError(TrFormat("not a database file: {}", database));
}

void CheckPayrollTables(Connection& connection, const std::string& database) {
  std::set<std::string> present;
  const TnQueryPtr tables = connection.Execute(
      IsPostgresDatabase(database)
          ? "SELECT lower(table_name) FROM information_schema.tables "
            "WHERE table_schema = ANY (current_schemas(false))"
          : "SELECT lower(name) FROM sqlite_master WHERE type IN ('table', 'view')",
      {});
  for (; !tables->Eof(); tables->Next())
    present.insert(tables->AsString(0));
  static const std::regex kCreateTable(R"(CREATE\s+TABLE\s+(\w+))", std::regex::icase);
  const std::string ddl(payroll::SqliteSchemaDdl());
  std::string missing;
  for (std::sregex_iterator it(ddl.begin(), ddl.end(), kCreateTable), end; it != end; ++it) {
    const std::string name = (*it)[1].str();
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (present.count(lower) == 0)
      missing += (missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty())
    throw UsageError(
        TrFormat("{}: not a payroll database (missing tables: {})", database, missing));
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
      throw UsageError(Tr("--statement-timeout applies to a PostgreSQL database only"));
    CheckDatabaseFile(database);
    return;
  }
  try {
    CheckPostgresConnectionString(database);
  } catch (const Exception& error) {
    throw UsageError(TrFormat("--db: {}", error.what()));
  }
  if (!statementTimeout.empty())
    ParseDuration(statementTimeout);
}

std::unique_ptr<Connection> OpenRunDatabase(const std::string& database,
                                            const std::string& statementTimeout,
                                            std::shared_ptr<StopToken> stop) {
  if (!IsPostgresDatabase(database))
    return OpenSqlite(PlainFilePath(database), std::move(stop));
  PostgresOptions options;
  if (!statementTimeout.empty())
    options.statementTimeoutMs = ParseDuration(statementTimeout);
  return OpenPostgres(database, options, std::move(stop));
}

}  // namespace nrw::app
