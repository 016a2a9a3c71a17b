// The demo payroll on PostgreSQL. The rows come from the SQLite demo of the same options,
// so both engines hold the same rows for the same seed: each table is read from the file
// in its insertion order and streamed to the server in COPY's text format (money with its
// two decimals, dates as ISO text, NULL as \N).
#include "payroll/PostgresLoader.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>  // mkdtemp

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "nrw/Postgres.h"
#include "payroll/Schema.h"
#include "sql/SqliteDatabase.h"

namespace payroll {
namespace {

struct Finish {
  void operator()(PGconn* connection) const noexcept { PQfinish(connection); }
};
struct Clear {
  void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, Clear>;

std::string Trimmed(const char* text) {
  std::string message = text ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  return message;
}

// A folder of its own under the system's temporary folder, removed with what it holds.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nrw-demo-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw nrw::Exception(nrw::Tr("cannot create a temporary folder"));
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class Server {
 public:
  explicit Server(const std::string& conninfo) {
    nrw::CheckPostgresConnectionString(conninfo);
    const char* keywords[] = {"dbname", "fallback_application_name", "client_encoding", nullptr};
    const char* values[] = {conninfo.c_str(), "nrw demo-db", "UTF8", nullptr};
    connection_.reset(PQconnectdbParams(keywords, values, 1));
    if (!connection_ || PQstatus(connection_.get()) != CONNECTION_OK)
      throw nrw::Exception(nrw::TrFormat("cannot connect to the PostgreSQL server: {}",
                                         Trimmed(PQerrorMessage(connection_.get()))));
  }

  Result Exec(const std::string& sql, ExecStatusType expected = PGRES_COMMAND_OK) {
    Result result(PQexec(connection_.get(), sql.c_str()));
    Check(result.get(), expected, sql);
    return result;
  }

  // Sends `rows` (COPY text format) as the contents of `table`.
  void Copy(const std::string& table, const std::string& columns, sqlite3_stmt* rows,
            const std::vector<bool>& money) {
    const std::string sql = "COPY " + table + " (" + columns + ") FROM STDIN";
    Exec(sql, PGRES_COPY_IN);
    std::string buffer;
    const int count = sqlite3_column_count(rows);
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
      for (int i = 0; i < count; ++i) {
        if (i)
          buffer += '\t';
        AppendValue(buffer, rows, i, money[i]);
      }
      buffer += '\n';
      if (buffer.size() >= kChunkBytes)
        Send(buffer, sql);
    }
    if (rc != SQLITE_DONE)
      nrw::sqlite::RaiseDatabaseError(sqlite3_db_handle(rows), "SELECT * FROM " + table);
    Send(buffer, sql);
    if (PQputCopyEnd(connection_.get(), nullptr) != 1)
      Fail(sql);
    Result result(PQgetResult(connection_.get()));
    Check(result.get(), PGRES_COMMAND_OK, sql);
    while (Result(PQgetResult(connection_.get()))) {
    }
  }

 private:
  static constexpr size_t kChunkBytes = size_t{1} << 20;

  static void AppendValue(std::string& out, sqlite3_stmt* rows, int i, bool money) {
    switch (sqlite3_column_type(rows, i)) {
      case SQLITE_NULL:
        out += "\\N";
        return;
      case SQLITE_INTEGER:
        out += std::to_string(sqlite3_column_int64(rows, i));
        return;
      case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(rows, i);
        if (!money) {
          out += std::to_string(value);
          return;
        }
        // Money and hours were written as hundredths / 100: the nearest hundredth is exact.
        const long long hundredths = std::llround(value * 100.0);
        const long long whole = std::llabs(hundredths);
        if (hundredths < 0)
          out += '-';
        out += std::to_string(whole / 100);
        out += '.';
        out += static_cast<char>('0' + whole % 100 / 10);
        out += static_cast<char>('0' + whole % 10);
        return;
      }
      default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, i));
        const int bytes = sqlite3_column_bytes(rows, i);
        for (int k = 0; k < bytes; ++k) {
          const char c = text[k];
          if (c == '\\' || c == '\t' || c == '\n' || c == '\r') {
            out += '\\';
            out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
          } else {
            out += c;
          }
        }
      }
    }
  }

  void Send(std::string& buffer, const std::string& sql) {
    if (!buffer.empty() &&
        PQputCopyData(connection_.get(), buffer.data(), static_cast<int>(buffer.size())) != 1)
      Fail(sql);
    buffer.clear();
  }

  void Check(PGresult* result, ExecStatusType expected, const std::string& sql) {
    if (result && PQresultStatus(result) == expected)
      return;
    nrw::EDatabaseError::Parts parts;
    parts.engine = nrw::EDatabaseError::Engine::Postgres;
    if (const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr)
      parts.sqlState = state;
    parts.message =
        Trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(connection_.get()));
    parts.statement = nrw::StatementStart(sql);
    throw nrw::EDatabaseError(std::move(parts));
  }

  [[noreturn]] void Fail(const std::string& sql) {
    throw nrw::EDatabaseError::Refused(nrw::EDatabaseError::Engine::Postgres,
                                       Trimmed(PQerrorMessage(connection_.get())),
                                       nrw::StatementStart(sql));
  }

  std::unique_ptr<PGconn, Finish> connection_;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// Refuses a database that holds tables, unless forced; forced, only the payroll tables go.
void CheckExistingTables(Server& server, const SchemaParts& schema, bool force) {
  const Result found = server.Exec(
      "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
      "ORDER BY 1",
      PGRES_TUPLES_OK);
  std::set<std::string> payrollTables;
  for (const std::string& name : schema.tableNames)
    payrollTables.insert(Lower(name));
  bool payroll = false;
  std::string others;
  for (int row = 0; row < PQntuples(found.get()); ++row) {
    const std::string name = PQgetvalue(found.get(), row, 0);
    if (payrollTables.count(name)) {
      payroll = true;
    } else {
      others += others.empty() ? name : ", " + name;
    }
  }
  if (force)
    return;
  if (payroll)
    throw DatabaseNotEmpty(nrw::Tr(
        "the PostgreSQL database already holds the payroll tables (--force replaces them)"));
  if (!others.empty())
    throw DatabaseNotEmpty(nrw::TrFormat(
        "the PostgreSQL database holds other tables ({}); --force loads the demo beside them",
        others));
}

std::string ColumnList(sqlite3_stmt* rows, std::vector<bool>& money, sqlite3* db,
                       const std::string& table) {
  std::string columns;
  money.clear();
  for (int i = 0; i < sqlite3_column_count(rows); ++i) {
    const char* name = sqlite3_column_name(rows, i);
    columns += i ? std::string(", ") + name : std::string(name);
    const char* declared = nullptr;
    sqlite3_table_column_metadata(db, nullptr, table.c_str(), name, &declared, nullptr, nullptr,
                                  nullptr, nullptr);
    money.push_back(declared && std::string_view(declared).starts_with("NUMERIC"));
  }
  return columns;
}

void Load(Server& server, const SchemaParts& schema, const std::string& sqlitePath, bool force) {
  const nrw::sqlite::DatabaseHandle db =
      nrw::sqlite::OpenDatabase(sqlitePath, SQLITE_OPEN_READONLY);

  server.Exec("SET client_min_messages = warning");  // no notice per table not yet there
  server.Exec("BEGIN");
  if (force) {
    for (auto name = schema.tableNames.rbegin(); name != schema.tableNames.rend(); ++name)
      server.Exec("DROP TABLE IF EXISTS " + *name);
  }
  for (const std::string& statement : schema.tables)
    server.Exec(statement);
  for (const std::string& table : schema.tableNames) {
    const nrw::sqlite::StatementHandle rows =
        nrw::sqlite::PrepareStatement(db.get(), "SELECT * FROM " + table + " ORDER BY rowid");
    std::vector<bool> money;
    const std::string columns = ColumnList(rows.get(), money, db.get(), table);
    server.Copy(table, columns, rows.get(), money);
  }
  for (const std::string& statement : schema.indexes)
    server.Exec(statement);
  server.Exec("COMMIT");
  server.Exec("ANALYZE");
}

}  // namespace

void GenerateDemoPostgres(const DemoOptions& options, const std::string& conninfo) {
  const SchemaParts schema = SplitSchema(SqliteSchemaDdl());
  Server server(conninfo);
  CheckExistingTables(server, schema, options.force);

  const TemporaryFolder folder;
  DemoOptions file = options;
  file.path = (folder.path() / "demo.db").string();
  file.force = false;
  GenerateDemoDatabase(file);
  Load(server, schema, file.path, options.force);
}

}  // namespace payroll
