// Checking and opening the payroll database of a run.
#include "app/RunDatabase.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string_view>

#include "app/Duration.h"
#include "app/UsageError.h"
#include "nrw/Messages.h"
#include "nrw/Postgres.h"
#include "payroll/Schema.h"

namespace nrw::app {

namespace fs = std::filesystem;

namespace {

// The first bytes of every SQLite database file (an empty file is an empty database).
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

// False for a file that holds something else than a SQLite database; true also when it
// cannot be read here, which opening it reports with its reason.
bool HoldsSqliteOrNothing(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return true;
  char header[kSqliteHeader.size()];
  ssize_t got;
  do
    got = ::read(fd, header, sizeof header);
  while (got < 0 && errno == EINTR);
  ::close(fd);
  return got <= 0 || std::string_view(header, static_cast<size_t>(got)) == kSqliteHeader;
}

bool OnReadOnlyFileSystem(const std::string& path) {
  struct statvfs info {};
  return ::statvfs(path.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

// True when the database's write-ahead log holds pages that are not in the file yet.
bool HasPendingLog(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path + "-wal", error);
  return !error && size > 0;
}

// "file:" URI of a path: the characters a URI gives a meaning to written as %XX.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (const unsigned char c : fs::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

}  // namespace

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
  if (!HoldsSqliteOrNothing(database))
    throw UsageError(TrFormat("{}: not a payroll database (not a SQLite database file)", database));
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
                                            std::shared_ptr<StopToken> stop,
                                            std::ostream* notices) {
  if (!IsPostgresDatabase(database)) {
    // SQLite cannot make the shared-memory file a WAL database needs beside it on a
    // read-only file system; nothing there can change the file, so it is read as it is.
    if (OnReadOnlyFileSystem(database) && !HasPendingLog(database)) {
      if (notices)
        *notices << TrFormat(
                        "{} is on a read-only file system: it is read as it is, without locking "
                        "(immutable)",
                        database)
                 << '\n';
      return OpenSqlite(FileUri(database) + "?immutable=1", std::move(stop));
    }
    return OpenSqlite(PlainFilePath(database), std::move(stop));
  }
  PostgresOptions options;
  if (!statementTimeout.empty())
    options.statementTimeoutMs = ParseDuration(statementTimeout);
  return OpenPostgres(database, options, std::move(stop));
}

}  // namespace nrw::app
