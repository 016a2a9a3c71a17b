// One report run from the command line.
#include "app/RunCommand.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "app/OutputFile.h"
#include "app/ProgressBar.h"
#include "app/SqlTrace.h"
#include "app/UsageError.h"
#include "nrw/Connection.h"
#include "nrw/DataHelpers.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "nrw/Render.h"
#include "payroll/Schema.h"

namespace nrw::app {
namespace {

namespace fs = std::filesystem;

void CheckDatabaseFile(const std::string& database) {
  if (database.empty())
    throw UsageError(Tr("--db: no database file given"));
  if (database.find("://") != std::string::npos)
    throw UsageError(TrFormat("--db {}: only SQLite database files are supported", database));
  std::error_code error;
  if (!fs::exists(database, error))
    throw UsageError(TrFormat("database file not found: {}", database));
  if (!fs::is_regular_file(database, error))
    throw UsageError(TrFormat("not a database file: {}", database));
}

// The tables of the payroll schema that `database` lacks, in schema order, comma-separated;
// empty when it has them all. An empty or foreign database otherwise fails at the first
// statement with a bare "no such table".
std::string MissingPayrollTables(Connection& connection) {
  std::set<std::string> present;
  const TnQueryPtr tables = connection.Execute(
      "SELECT lower(name) FROM sqlite_master WHERE type IN ('table', 'view')", {});
  for (; !tables->Eof(); tables->Next())
    present.insert(tables->AsString(0));
  static const std::regex kCreateTable(R"(CREATE\s+TABLE\s+(\w+))", std::regex::icase);
  const std::string ddl(payroll::SqliteSchemaDdl());
  std::string missing;
  for (std::sregex_iterator it(ddl.begin(), ddl.end(), kCreateTable), end; it != end; ++it) {
    std::string name = (*it)[1].str();
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (present.count(lower) == 0)
      missing += (missing.empty() ? "" : ", ") + name;
  }
  return missing;
}

// SQLite reads a name beginning with "file:" as a URI with options; a path that begins with
// "/" or "./" is always a plain file name.
std::string PlainFilePath(const std::string& path) {
  return path.front() == '/' ? path : "./" + path;
}

// Where a path leads once links are followed and "." and ".." are resolved, whether or not
// the file exists yet.
fs::path Destination(const std::string& path) {
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(OutputFile::ResolvedTarget(path), error);
  return error ? fs::absolute(path) : resolved;
}

// An output may not overwrite the database or the other output.
void CheckDistinct(const std::string& output, const std::string& other, const char* what) {
  if (output == "-" || other == "-")
    return;
  std::error_code error;
  if (Destination(output) == Destination(other) || fs::equivalent(output, other, error))
    throw UsageError(TrFormat("cannot write {}: it is the {}", output, what));
}

void CheckOutputs(const RunOptions& options) {
  if (!options.output.empty()) {
    OutputFile::CheckWritable(options.output);
    CheckDistinct(options.output, options.database, Tr("database"));
  }
  if (!options.traceSql.empty()) {
    OutputFile::CheckWritable(options.traceSql);
    CheckDistinct(options.traceSql, options.database, Tr("database"));
    if (!options.output.empty())
      CheckDistinct(options.traceSql, options.output, Tr("report output"));
    if (options.traceSql == "-" && (options.output.empty() || options.output == "-"))
      throw UsageError(Tr("--trace-sql -: the report is written to the standard output"));
  }
}

// The connection the data helpers use, for as long as this object lives.
class DefaultConnectionScope {
 public:
  explicit DefaultConnectionScope(Connection& connection) { SetDefaultConnection(&connection); }
  ~DefaultConnectionScope() { SetDefaultConnection(nullptr); }
  DefaultConnectionScope(const DefaultConnectionScope&) = delete;
  DefaultConnectionScope& operator=(const DefaultConnectionScope&) = delete;
};

// One read transaction around the run; ended on every path.
class ReadTransaction {
 public:
  explicit ReadTransaction(Connection& connection) : connection_(&connection) {
    connection_->BeginRead();
  }
  ~ReadTransaction() {
    if (connection_ == nullptr)
      return;
    try {
      connection_->EndRead();
    } catch (...) {
      // The run already failed; its error is the one to report.
    }
  }
  void End() {
    Connection* connection = connection_;
    connection_ = nullptr;
    connection->EndRead();
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Connection* connection_;
};

// Feeds the report's progress to a bar on standard error when it is a terminal, for as
// long as this object lives.
class ProgressFeed {
 public:
  ProgressFeed(TnrwReport& report, std::optional<ProgressBar>& bar) : report_(&report) {
    if (!ProgressBar::IsTerminal(stderr))
      return;
    bar.emplace(stderr);
    report.SetProgressCallback([&bar](int position, int total) { bar->Update(position, total); });
  }
  ~ProgressFeed() { report_->SetProgressCallback(nullptr); }
  ProgressFeed(const ProgressFeed&) = delete;
  ProgressFeed& operator=(const ProgressFeed&) = delete;

 private:
  TnrwReport* report_;
};

void Render(const RunOptions& options, const TnrwReport& report, std::ostream& out) {
  if (options.format == "jsonl")
    RenderJsonl(report.GetDocument(), out);
  else
    RenderText(report.GetDocument(), report.Definition(), out);
}

}  // namespace

void RunReport(const RunOptions& options, std::ostream& standardOutput) {
  if (options.format != "text" && options.format != "jsonl")
    throw UsageError(TrFormat("unknown format '{}' (text or jsonl)", options.format));
  CheckDatabaseFile(options.database);
  CheckOutputs(options);

  PreparedReport prepared = PrepareReport(options.form);
  TnrwReport& report = *prepared.report;

  // The trace is held in memory (a few dozen statements) and written with the report, so
  // an interrupted run leaves no file behind.
  std::ostringstream trace;
  SqlTraceWriter traceWriter(trace);

  const std::unique_ptr<Connection> connection = OpenSqlite(PlainFilePath(options.database));
  if (const std::string missing = MissingPayrollTables(*connection); !missing.empty())
    throw UsageError(
        TrFormat("{}: not a payroll database (missing tables: {})", options.database, missing));
  const DefaultConnectionScope defaultConnection(*connection);
  const InterruptWatch watch(*connection);
  if (!options.traceSql.empty())
    connection->SetTrace([&](const StatementTrace& statement) { traceWriter.Write(statement); });

  {
    std::optional<ProgressBar> progress;
    const ProgressFeed feed(report, progress);
    ReadTransaction read(*connection);
    try {
      prepared.plugin->Imprimir(report);
    } catch (const EInvalidFilter& error) {
      // The statements are written before any runs: a malformed filter is a bad parameter.
      throw UsageError(error.Message());
    }
    read.End();
  }
  connection->SetTrace(nullptr);

  // Both outputs are written completely before either is put in place.
  OutputFile output(options.output.empty() ? "-" : options.output, &standardOutput);
  Render(options, report, output.Stream());
  std::optional<OutputFile> traceFile;
  if (!options.traceSql.empty()) {
    traceFile.emplace(options.traceSql, &standardOutput);
    traceFile->Stream() << trace.view();
  }
  std::vector<OutputFile*> outputs{&output};
  if (traceFile)
    outputs.push_back(&*traceFile);
  CommitAll(outputs);
}

}  // namespace nrw::app
