// Runs on threads of their own: a finished run keeps its report, a failed one says why, and
// only the newest finished runs are kept; a cancelled run stops, also while it waits for a
// writer's lock, and the runs beside it go on to the report a command-line run prints.
#include "app/ReportRuns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "NrwProcess.h"
#include "OneEmployeePayroll.h"
#include "nrw/Render.h"
#include "payroll/DemoDatabase.h"
#include "sql/SqliteDatabase.h"
#include "support/FixtureDatabase.h"

namespace nrw::app {
namespace {

PreparedReport Prepared() {
  FormOptions options;
  options.today = "2025-06-01";
  options.parameters = {"pDataInicial=01/01/2024", "pDataFinal=01/12/2024"};
  return PrepareReport(options);
}

// A demo payroll of two companies from January of `firstYear` to December 2024.
std::string DemoDatabase(const nrwtest::TemporaryFolder& folder, int employees, int firstYear) {
  payroll::DemoOptions demo;
  demo.path = folder.File("demo.db");
  demo.companies = 2;
  demo.employees = employees;
  demo.firstYear = firstYear;
  demo.lastYear = 2024;
  payroll::GenerateDemoDatabase(demo);
  return demo.path;
}

RunProgress WaitForEnd(const ReportRun& run) {
  for (int poll = 0; poll < 400; ++poll) {
    const RunProgress progress = run.Progress();
    if (progress.state != RunState::Running)
      return progress;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ADD_FAILURE() << "the run did not end";
  return run.Progress();
}

TEST(ReportRuns, FinishedRunsKeepTheirReportOnDiskOnlyTheNewestAndForAWhile) {
  nrwtest::FixtureDatabase database;
  nrwtest::WriteOneEmployee(database);
  namespace fs = std::filesystem;
  std::atomic<int> minutesLater = 0;  // the runs' clock, moved on by the test
  std::string folder;
  {
    ReportRuns runs(database.Path(), /*maxRunning=*/1, /*jobs=*/1, /*kept=*/2,
                    /*keptFor=*/std::chrono::minutes(60),
                    [&] { return ReportRuns::Clock::now() + std::chrono::minutes(minutesLater); });
    folder = runs.OutputFolder();
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    std::vector<std::string> ids;
    std::vector<std::string> reports;  // each run's text report
    for (int i = 0; i < 3; ++i) {
      const std::shared_ptr<ReportRun> run = runs.Start(Prepared(), CurrentLocale());
      const RunProgress progress = WaitForEnd(*run);
      EXPECT_EQ(progress.state, RunState::Finished) << progress.message;
      EXPECT_GT(progress.statements, 10);
      EXPECT_EQ(progress.position, progress.total);
      EXPECT_FALSE(run->NoData());
      for (const ReportFormat& format : ReportFormats()) {
        const std::string path = run->OutputPath(format);
        EXPECT_EQ(fs::path(path).parent_path().parent_path(), folder) << path;
        EXPECT_GT(fs::file_size(path), 100u) << path;
      }
      reports.push_back(nrwtest::ReadFile(run->OutputPath(*FindReportFormat("txt"))));
      ids.push_back(run->Id());
      // The same report, the same bytes, whichever run wrote it.
      EXPECT_EQ(reports.back(), reports.front());
    }
    EXPECT_NE(reports.front().find("Alfa"), std::string::npos);
    // Past their number: the oldest finished run goes, with its files.
    EXPECT_EQ(runs.Find(ids[0]), nullptr);
    EXPECT_FALSE(fs::exists(fs::path(folder) / ids[0]));
    EXPECT_NE(runs.Find(ids[1]), nullptr);
    EXPECT_NE(runs.Find(ids[2]), nullptr);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_EQ(ids[2].size(), 32u);
    // Past their time: all go.
    minutesLater = 59;
    EXPECT_NE(runs.Find(ids[2]), nullptr);
    minutesLater = 61;
    EXPECT_EQ(runs.Find(ids[2]), nullptr);
    EXPECT_EQ(runs.Find(ids[1]), nullptr);
    EXPECT_TRUE(fs::is_empty(folder));
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST(ReportRuns, ARunThatFailsSaysWhyAndHasNoReport) {
  nrwtest::TemporaryFolder folder;
  const std::string notADatabase = folder.File("payroll.db");
  std::ofstream(notADatabase) << "not a database, only text";
  ReportRuns runs(notADatabase, 1);
  const std::shared_ptr<ReportRun> run = runs.Start(Prepared(), CurrentLocale());
  const RunProgress progress = WaitForEnd(*run);
  EXPECT_EQ(progress.state, RunState::Failed);
  EXPECT_NE(progress.message.find("payroll.db"), std::string::npos) << progress.message;
  EXPECT_EQ(run->OutputPath(ReportFormats()[0]), "");
}

TEST(ReportRuns, RunsWithReadConnectionsGiveTheReportOfRunsWithout) {
  nrwtest::TemporaryFolder folder;
  const std::string demo = DemoDatabase(folder, /*employees=*/120, /*firstYear=*/2023);
  std::string alone;
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(std::to_string(jobs) + " jobs");
    ReportRuns runs(demo, /*maxRunning=*/1, jobs);
    const std::shared_ptr<ReportRun> run = runs.Start(Prepared(), CurrentLocale());
    const RunProgress progress = WaitForEnd(*run);
    ASSERT_EQ(progress.state, RunState::Finished) << progress.message;
    const std::string report = nrwtest::ReadFile(run->OutputPath(*FindReportFormat("jsonl")));
    if (jobs == 1)
      alone = report;
    ASSERT_NE(alone.find("\"section\":"), std::string::npos);
    EXPECT_TRUE(report == alone) << "the reports differ";
  }
}

TEST(ReportRuns, ACancelledRunSaysSoAndShowsNoStatement) {
  nrwtest::TemporaryFolder folder;
  ReportRuns runs(DemoDatabase(folder, /*employees=*/3000, /*firstYear=*/2024),
                  /*maxRunning=*/1);
  const std::shared_ptr<ReportRun> run = runs.Start(Prepared(), CurrentLocale());
  // Cancelled while its statements run: most often in the middle of one.
  for (int poll = 0; poll < 400 && run->Progress().statements < 5; ++poll)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run->Cancel();
  const RunProgress progress = WaitForEnd(*run);
  EXPECT_EQ(progress.state, RunState::Cancelled);
  EXPECT_EQ(progress.message, "the run was cancelled");
  EXPECT_EQ(run->OutputPath(ReportFormats()[0]), "");
}

TEST(ReportRuns, ACancelledRunStopsInItsLockWaitAndTheRunBesideItEndsAsOnTheCommandLine) {
  nrwtest::TemporaryFolder folder;
  const std::string database = DemoDatabase(folder, /*employees=*/40, /*firstYear=*/2024);
  const nrwtest::ProcessResult cli =
      nrwtest::RunNrw({"run", "--db", database, "--today", "2025-06-01", "-p",
                       "pDataInicial=01/01/2024", "-p", "pDataFinal=01/12/2024"});
  ASSERT_EQ(cli.status, 0) << cli.err;
  ASSERT_NE(cli.out.find("Indicadores"), std::string::npos) << cli.out;

  // A writer holds the file: every reader waits for it, up to its 10 s busy timeout.
  const sqlite::DatabaseHandle writer = sqlite::OpenDatabase(database, SQLITE_OPEN_READWRITE);
  sqlite::ExecuteScript(writer.get(), "BEGIN EXCLUSIVE");
  ReportRuns runs(database, /*maxRunning=*/2, /*jobs=*/4);
  const std::shared_ptr<ReportRun> cancelled = runs.Start(Prepared(), CurrentLocale());
  const std::shared_ptr<ReportRun> finished = runs.Start(Prepared(), CurrentLocale());
  cancelled->Cancel();
  ASSERT_TRUE(cancelled->WaitForEnd(std::chrono::seconds(5)))
      << "the cancel waited for the writer's lock";
  EXPECT_EQ(cancelled->Progress().state, RunState::Cancelled);
  EXPECT_EQ(cancelled->Progress().message, "the run was cancelled");
  EXPECT_EQ(cancelled->OutputPath(ReportFormats()[0]), "");
  EXPECT_EQ(finished->Progress().state, RunState::Running) << finished->Progress().message;
  sqlite::ExecuteScript(writer.get(), "COMMIT");

  ASSERT_TRUE(finished->WaitForEnd(std::chrono::seconds(60)));
  ASSERT_EQ(finished->Progress().state, RunState::Finished) << finished->Progress().message;
  const std::string text = nrwtest::ReadFile(finished->OutputPath(*FindReportFormat("txt")));
  EXPECT_TRUE(text == cli.out) << "the served report differs from the command line's";
}

}  // namespace
}  // namespace nrw::app
