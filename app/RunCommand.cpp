// One report run from the command line.
#include "app/RunCommand.h"

#include <absl/cleanup/cleanup.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/OutputFile.h"
#include "app/ParameterEntry.h"
#include "app/ProgressBar.h"
#include "app/ReportOutput.h"
#include "app/RunDatabase.h"
#include "app/SqlTrace.h"
#include "app/StatementPlans.h"
#include "app/StatementTimesFile.h"
#include "app/UsageError.h"
#include "nrw/Connection.h"
#include "nrw/DataHelpers.h"
#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Locale.h"
#include "nrw/Messages.h"
#include "nrw/ReadTransaction.h"
#include "nrw/Render.h"
#include "nrw/Utf8.h"

namespace nrw::app {
namespace {

namespace fs = std::filesystem;

// Where a path leads, whether or not the file exists yet: its links followed, then its
// folder as an absolute path with every link, "." and ".." resolved, and its name.
fs::path Destination(const std::string& path) {
  const fs::path target = OutputFile::ResolvedTarget(path);
  const fs::path parent = target.parent_path();
  std::error_code error;
  const fs::path folder = fs::canonical(parent.empty() ? fs::path(".") : parent, error);
  return error ? fs::absolute(target).lexically_normal() : folder / target.filename();
}

bool IsCharacterDevice(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// An output may not overwrite the database or the other output. Two outputs on one device
// (/dev/null) are each written where they are, and do not meet.
void CheckDistinct(const std::string& output, const std::string& other, const char* what) {
  if (output == "-" || other == "-" || (IsCharacterDevice(output) && IsCharacterDevice(other)))
    return;
  std::error_code error;
  if (Destination(output) == Destination(other) || fs::equivalent(output, other, error))
    throw UsageError(TrFormat("cannot write {}: it is the {}", output, what));
}

void CheckOutputs(const RunOptions& options) {
  const bool databaseFile = !IsPostgresDatabase(options.database);
  if (!options.output.empty()) {
    OutputFile::CheckWritable(options.output);
    if (databaseFile)
      CheckDistinct(options.output, options.database, Tr("database"));
  }
  if (!options.traceSql.empty()) {
    OutputFile::CheckWritable(options.traceSql);
    if (databaseFile)
      CheckDistinct(options.traceSql, options.database, Tr("database"));
    if (!options.output.empty())
      CheckDistinct(options.traceSql, options.output, Tr("report output"));
    if (options.traceSql == "-" && (options.output.empty() || options.output == "-"))
      throw UsageError(Tr("--trace-sql -: the report is written to the standard output"));
  }
}

// "tab" and "\t" name the tab; anything else must be one character (UTF-8).
std::string CsvSeparator(const std::string& text) {
  if (text == "tab" || text == "\\t")
    return "\t";
  const bool oneCharacter = CountCodePoints(text) == 1;
  if (!oneCharacter || text == "\"" || text == "\r" || text == "\n")
    throw UsageError(
        TrFormat("--csv-separator '{}': one character other than a quote or a line break, or 'tab'",
                 ShownValue(text)));
  return text;
}

void Render(const RunOptions& options, TnrwReport& report, std::ostream& out) {
  RenderReport(options.format, report, out,
               options.csvSeparator.empty() ? "" : CsvSeparator(options.csvSeparator),
               options.csvTotals);
}

}  // namespace

void RunReport(const RunOptions& options, std::ostream& standardOutput, std::ostream& standardError,
               std::shared_ptr<StopToken> stop) {
  if (options.jobs < 1)
    throw UsageError(Tr("--jobs: at least 1"));
  static const std::vector<std::string> kFormats = {"text", "jsonl", "pdf", "html", "xlsx", "csv"};
  if (std::find(kFormats.begin(), kFormats.end(), options.format) == kFormats.end())
    throw UsageError(TrFormat("unknown format '{}' (text, jsonl, pdf, html, xlsx or csv)",
                              ShownValue(options.format)));
  if (!options.csvSeparator.empty()) {
    if (options.format != "csv")
      throw UsageError(Tr("--csv-separator applies to --format csv only"));
    CsvSeparator(options.csvSeparator);
  }
  if (options.csvTotals && options.format != "csv")
    throw UsageError(Tr("--csv-totals applies to --format csv only"));
  CheckDatabase(options.database, options.statementTimeout);
  CheckOutputs(options);

  PreparedReport prepared = PrepareReport(options.form);
  TnrwReport& report = *prepared.report;

  // The trace is held in memory (a few hundred statements) and written with the report, once
  // the statements' times are complete, so an interrupted run leaves no file behind.
  SqlTraceRecorder trace;

  const std::unique_ptr<Connection> connection =
      OpenRunDatabase(options.database, options.statementTimeout, std::move(stop), &standardError);
  CheckPayrollTables(*connection, options.database);
  SetDefaultConnection(connection.get());
  const absl::Cleanup noDefaultConnection = [] { SetDefaultConnection(nullptr); };
  if (!options.traceSql.empty())
    connection->SetTrace([&](const StatementTrace& statement) { trace.Add(statement); });
  // The statements' times of a run that runs none would only mislead the next run.
  const std::string timesPath = options.explain ? std::string() : StatementTimesPath();
  const std::shared_ptr<StatementHistory> history = LoadStatementTimes(timesPath);
  connection->SetStatementHistory(history);
  StatementPlans plans;
  if (options.explain)
    connection->SetPlansOnly([&plans](const std::string& sql,
                                      const std::vector<std::pair<std::string, Variant>>& params) {
      plans.Add(sql, params);
    });

  {
    // The progress goes to a bar on standard error when it is a terminal.
    std::optional<ProgressBar> progress;
    if (ProgressBar::IsTerminal(stderr)) {
      progress.emplace(stderr);
      report.SetProgressCallback(
          [&progress](int position, int total) { progress->Update(position, total); });
    }
    const absl::Cleanup noProgress = [&report] { report.SetProgressCallback(nullptr); };
    ReadTransaction read(*connection, options.explain ? 1 : options.jobs);
    try {
      prepared.plugin->Imprimir(report);
    } catch (const EnParam& error) {
      // A parameter the run itself refuses (a malformed filter, a period out of bounds) is
      // a bad parameter like one the form refuses.
      const TnpqParamItem* item = error.Item();
      throw UsageError(item != nullptr ? Describe(*item) + ": " + error.Message()
                                       : error.Message());
    } catch (const EInvalidFilter& error) {
      // The statements are written before any runs: a malformed filter is a bad parameter.
      throw UsageError(error.Message());
    }
    read.End();
  }
  connection->SetTrace(nullptr);
  connection->SetPlansOnly(nullptr);
  SaveStatementTimes(*history, timesPath);
  // An empty report is a valid answer, but the user should not have to guess why the
  // output holds nothing.
  if (report.GetDocument().sections.empty() && !options.explain)
    standardError << Tr("No data for the parameters given.") << '\n';

  // Both outputs are written completely before either is put in place.
  OutputFile output(options.output.empty() ? "-" : options.output, &standardOutput);
  try {
    if (options.explain)
      plans.Write(*connection, output.Stream());
    else
      Render(options, report, output.Stream());
  } catch (const std::exception&) {
    // A renderer that met a failed write says so in its library's words; the output knows
    // the file and the system's reason.
    output.ThrowIfWriteFailed();
    throw;
  }
  std::optional<OutputFile> traceFile;
  if (!options.traceSql.empty()) {
    traceFile.emplace(options.traceSql, &standardOutput);
    trace.WriteTo(traceFile->Stream());
  }
  std::vector<OutputFile*> outputs{&output};
  if (traceFile)
    outputs.push_back(&*traceFile);
  CommitAll(outputs);
}

}  // namespace nrw::app
