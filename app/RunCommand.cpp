// One report run from the command line.
#include "app/RunCommand.h"

#include <absl/cleanup/cleanup.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "app/OutputFile.h"
#include "app/ProgressBar.h"
#include "app/RunDatabase.h"
#include "app/SqlTrace.h"
#include "app/UsageError.h"
#include "nrw/Connection.h"
#include "nrw/DataHelpers.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "nrw/Render.h"

namespace nrw::app {
namespace {

namespace fs = std::filesystem;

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
  CheckPayrollTables(*connection, options.database);
  SetDefaultConnection(connection.get());
  const absl::Cleanup noDefaultConnection = [] { SetDefaultConnection(nullptr); };
  const InterruptWatch watch(*connection);
  if (!options.traceSql.empty())
    connection->SetTrace([&](const StatementTrace& statement) { traceWriter.Write(statement); });

  {
    // The progress goes to a bar on standard error when it is a terminal.
    std::optional<ProgressBar> progress;
    if (ProgressBar::IsTerminal(stderr)) {
      progress.emplace(stderr);
      report.SetProgressCallback(
          [&progress](int position, int total) { progress->Update(position, total); });
    }
    const absl::Cleanup noProgress = [&report] { report.SetProgressCallback(nullptr); };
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
