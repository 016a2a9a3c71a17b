// One report run from the command line.
#include "app/RunCommand.h"

#include <absl/cleanup/cleanup.h>

#include <algorithm>  // std::clamp
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>  // hardware_concurrency

#include "app/OutputFile.h"
#include "app/ProgressBar.h"
#include "app/RunDatabase.h"
#include "app/SqlTrace.h"
#include "app/UsageError.h"
#include "nrw/Connection.h"
#include "nrw/Render.h"

namespace nrw::app {
namespace {

namespace fs = std::filesystem;

// An output may not overwrite the database or the other output.
void CheckDistinct(const std::string& output, const std::string& other, const char* what) {
  std::error_code error;
  if (output == other || fs::equivalent(output, other, error))
    throw UsageError("cannot write " + output + ": it is the " + what);
}

void CheckOutputs(const RunOptions& options) {
  if (!options.output.empty()) {
    OutputFile::CheckWritable(options.output);
    CheckDistinct(options.output, options.database, "database");
  }
  if (!options.traceSql.empty()) {
    OutputFile::CheckWritable(options.traceSql);
    CheckDistinct(options.traceSql, options.database, "database");
    if (!options.output.empty())
      CheckDistinct(options.traceSql, options.output, "report output");
  }
}

void Render(const RunOptions& options, const TnrwReport& report, std::ostream& out) {
  if (options.format == "jsonl")
    RenderJsonl(report.GetDocument(), out);
  else
    RenderText(report.GetDocument(), report.Definition(), out);
}

}  // namespace

int DefaultJobs() {
  constexpr int kMaxDefaultJobs = 8;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxDefaultJobs);
}

void RunReport(const RunOptions& options, std::ostream& standardOutput) {
  if (options.jobs < 1)
    throw UsageError("--jobs: at least 1");
  if (options.format != "text" && options.format != "jsonl")
    throw UsageError("unknown format '" + options.format + "' (text or jsonl)");
  CheckDatabaseFile(options.database);
  CheckOutputs(options);

  PreparedReport prepared = PrepareReport(options.form);
  TnrwReport& report = *prepared.report;

  // The trace is held in memory (a few dozen statements) and written with the report, so
  // an interrupted run leaves no file behind.
  std::ostringstream trace;
  SqlTraceWriter traceWriter(trace);

  const std::unique_ptr<Connection> connection = OpenSqlite(PlainFilePath(options.database));
  SetDefaultConnection(connection.get());
  const absl::Cleanup noDefaultConnection = [] { SetDefaultConnection(nullptr); };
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
    ReadTransaction read(*connection, options.jobs);
    prepared.plugin->Imprimir(report);
    read.End();
  }
  connection->SetTrace(nullptr);

  std::optional<OutputFile> traceFile;
  if (!options.traceSql.empty()) {
    traceFile.emplace(options.traceSql);
    traceFile->Stream() << trace.view();
  }
  if (options.output.empty()) {
    if (traceFile)
      traceFile->Commit();
    Render(options, report, standardOutput);
    standardOutput.flush();
    return;
  }
  OutputFile output(options.output);
  Render(options, report, output.Stream());
  if (traceFile)
    traceFile->Commit();
  output.Commit();
}

}  // namespace nrw::app
