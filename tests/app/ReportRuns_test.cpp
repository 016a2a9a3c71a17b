// Runs on threads of their own: a finished run keeps its report, a failed one says why, and
// only the newest finished runs are kept; a cancelled run stops, also while it waits for a
// writer's lock, and the runs beside it go on to the report a command-line run prints.
#include "app/ReportRuns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "NrwProcess.h"
#include "app/ReportOutput.h"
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

TEST(ReportRuns, FinishedRunsKeepTheirReportAndOnlyTheNewestAreKept) {
  nrwtest::FixtureDatabase database;
  database.Exec(
      "INSERT INTO Empresa VALUES (1, 'Alfa');"
      "INSERT INTO ESTAB VALUES (1, 1, 'Matriz');"
      "INSERT INTO Organograma VALUES (1, 1, '01', 'Geral');"
      "INSERT INTO TipoContrato VALUES (1, 'CLT', 1);"
      "INSERT INTO Funcionario VALUES (1, 101, 'Ana', 2, '1990-05-10', '2024-03-04', NULL, 1);"
      "INSERT INTO FuncLocal VALUES (1, 101, '2024-03-04', 1, 1, '01');");
  ReportRuns runs(database.Path(), /*maxRunning=*/1, /*jobs=*/1, /*kept=*/2);
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    const std::shared_ptr<ReportRun> run = runs.Start(Prepared(), CurrentLocale());
    const RunProgress progress = WaitForEnd(*run);
    EXPECT_EQ(progress.state, RunState::Finished) << progress.message;
    EXPECT_GT(progress.statements, 10);
    EXPECT_EQ(progress.position, progress.total);
    ASSERT_NE(run->Report(), nullptr);
    EXPECT_FALSE(run->Report()->GetDocument().sections.empty());
    ids.push_back(run->Id());
  }
  EXPECT_EQ(runs.Find(ids[0]), nullptr);
  EXPECT_NE(runs.Find(ids[1]), nullptr);
  EXPECT_NE(runs.Find(ids[2]), nullptr);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_EQ(ids[2].size(), 32u);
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
  EXPECT_EQ(run->Report(), nullptr);
}

// A demo database of `companies` and `employees` in `folder`, from 2023 or 2024 to 2024.
std::string MakeDemo(const nrwtest::TemporaryFolder& folder, int companies, int employees,
                     int firstYear) {
  payroll::DemoOptions demo;
  demo.path = folder.File("demo.db");
  demo.companies = companies;
  demo.employees = employees;
  demo.firstYear = firstYear;
  demo.lastYear = 2024;
  payroll::GenerateDemoDatabase(demo);
  return demo.path;
}

TEST(ReportRuns, RunsWithReadConnectionsGiveTheReportOfRunsWithout) {
  nrwtest::TemporaryFolder folder;
  const std::string database = MakeDemo(folder, 2, 120, 2023);
  std::string alone;
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(std::to_string(jobs) + " jobs");
    ReportRuns runs(database, /*maxRunning=*/1, jobs);
    const std::shared_ptr<ReportRun> run = runs.Start(Prepared(), CurrentLocale());
    const RunProgress progress = WaitForEnd(*run);
    ASSERT_EQ(progress.state, RunState::Finished) << progress.message;
    std::ostringstream report;
    RenderJsonl(run->Report()->GetDocument(), report);
    if (jobs == 1)
      alone = report.str();
    ASSERT_NE(alone.find("\"section\":"), std::string::npos);
    EXPECT_TRUE(report.str() == alone) << "the reports differ";
  }
}

TEST(ReportRuns, ACancelledRunStopsInItsLockWaitAndTheRunBesideItEndsAsOnTheCommandLine) {
  nrwtest::TemporaryFolder folder;
  const std::string database = MakeDemo(folder, 1, 40, 2024);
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
  EXPECT_EQ(cancelled->Progress().message, "");
  EXPECT_EQ(cancelled->Report(), nullptr);
  EXPECT_EQ(finished->Progress().state, RunState::Running) << finished->Progress().message;
  sqlite::ExecuteScript(writer.get(), "COMMIT");

  ASSERT_TRUE(finished->WaitForEnd(std::chrono::seconds(60)));
  ASSERT_EQ(finished->Progress().state, RunState::Finished) << finished->Progress().message;
  std::ostringstream text;
  {
    const ThreadLocaleScope locale(finished->Locale());
    RenderReport("text", *finished->Report(), text);
  }
  EXPECT_TRUE(text.str() == cli.out) << "the served report differs from the command line's";
}

}  // namespace
}  // namespace nrw::app
