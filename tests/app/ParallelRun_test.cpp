// Runs with statements side by side (--jobs 8) against runs one statement at a time
// (--jobs 1) on the demo database: the same report and the same trace, byte for byte but
// for the trace's times and connections, the corrected figures' statements over the
// calculation events among them month by month; the trace's times and row counts checked
// against the database; and, while another process commits a series of changes, or while
// the file is renamed over by another database again and again, the report of one state
// of one database, never a mix of two.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/DemoDatabaseSuite.h"
#include "app/NrwProcess.h"
#include "app/TraceLines.h"
#include "sql/SqliteDatabase.h"

namespace nrwtest {
namespace {

const std::vector<std::string> kPeriod = {
    "-p", "pDataInicial=01/01/2025", "-p",      "pDataFinal=31/12/2025",
    "-p", "pDataEmissao=15/01/2026", "--today", "2026-01-15"};

struct RunOutput {
  std::string report;
  std::string trace;
};

RunOutput RunReport(const TemporaryFolder& folder, const std::string& database, int jobs, int level,
                    bool trace = true, int criterion = 1) {
  std::vector<std::string> arguments = {"run", "--db", database, "--jobs", std::to_string(jobs)};
  for (const std::string& parameter :
       {"pQuebra=" + std::to_string(level), "pCriterio=" + std::to_string(criterion)}) {
    arguments.push_back("-p");
    arguments.push_back(parameter);
  }
  arguments.insert(arguments.end(), kPeriod.begin(), kPeriod.end());
  const std::string traceFile = folder.File("trace-" + std::to_string(jobs) + ".jsonl");
  if (trace) {
    arguments.push_back("--trace-sql");
    arguments.push_back(traceFile);
  }
  const ProcessResult result = RunNrw(arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  return {result.out, trace ? ReadFile(traceFile) : std::string()};
}

// The texts of the trace restricted to the competences of one month of 2025.
std::set<std::string> MonthStatements(const std::string& trace, int month) {
  static const char* kLast[] = {"31", "28", "31", "30", "31", "30",
                                "31", "31", "30", "31", "30", "31"};
  char restriction[96];
  std::snprintf(restriction, sizeof restriction,
                "pc.Compet between '2025-%02d-01' and '2025-%02d-%s 23:59:59.999'", month, month,
                kLast[month - 1]);
  std::set<std::string> texts;
  for (const nlohmann::ordered_json& line : TraceLines(trace)) {
    const std::string sql = line["sql"];
    if (sql.find(restriction) != std::string::npos)
      texts.insert(sql);
  }
  return texts;
}

class ParallelRun : public DemoDatabaseSuite {};

TEST_F(ParallelRun, ReportAndTraceEqualOneStatementAtATimeAtEveryLevelAndCriterion) {
  for (int criterion : {1, 2})
    for (int level = 1; level <= 3; ++level) {
      SCOPED_TRACE("level " + std::to_string(level) + ", criterion " + std::to_string(criterion));
      const RunOutput alone = RunReport(Folder(), Database(), 1, level, true, criterion);
      const RunOutput sideBySide = RunReport(Folder(), Database(), 8, level, true, criterion);
      ASSERT_FALSE(alone.report.empty());
      ASSERT_FALSE(alone.trace.empty());
      EXPECT_EQ(sideBySide.report, alone.report);
      EXPECT_EQ(WithoutTimes(sideBySide.trace), WithoutTimes(alone.trace));
      // The corrected figures run the salaries, salary bands, absence and overtime hours,
      // costs and partners month by month; the original ones each over the whole period.
      for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(MonthStatements(alone.trace, month).size(), criterion == 1 ? 6u : 0u)
            << "month " << month;
    }
}

// Rows of a traced statement, counted by the database itself with the traced values.
int64_t RowsOf(sqlite3* db, const nlohmann::ordered_json& line) {
  const nrw::sqlite::StatementHandle statement =
      nrw::sqlite::PrepareStatement(db, line["sql"].get<std::string>());
  for (const auto& [name, value] : line["params"].items()) {
    const int index = sqlite3_bind_parameter_index(statement.get(), (":" + name).c_str());
    const std::string text = value.get<std::string>();
    sqlite3_bind_text(statement.get(), index, text.c_str(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  int64_t rows = 0;
  while (sqlite3_step(statement.get()) == SQLITE_ROW)
    ++rows;
  return rows;
}

TEST_F(ParallelRun, TheTraceTellsEachStatementsWaitRunRowsAndConnection) {
  const nrw::sqlite::DatabaseHandle db =
      nrw::sqlite::OpenDatabase(Database(), SQLITE_OPEN_READONLY);
  for (int jobs : {1, 8}) {
    SCOPED_TRACE("--jobs " + std::to_string(jobs));
    const RunOutput run = RunReport(Folder(), Database(), jobs, 3);
    std::map<std::string, int64_t> rowsOf;  // by text and values
    int kept = 0, onReadConnections = 0;
    for (const nlohmann::ordered_json& line : TraceLines(run.trace)) {
      const std::string statement = line["sql"].dump() + line["params"].dump();
      SCOPED_TRACE(statement.substr(0, 120));
      ASSERT_TRUE(line.contains("wait_ms") && line.contains("run_ms") && line.contains("rows") &&
                  line.contains("connection") && line.contains("kept"));
      const double wait = line["wait_ms"], ran = line["run_ms"];
      const int connection = line["connection"];
      EXPECT_GE(wait, 0);
      EXPECT_GE(ran, 0);
      EXPECT_GE(connection, 0);
      EXPECT_LE(connection, jobs == 1 ? 0 : jobs);
      if (!rowsOf.contains(statement))
        rowsOf[statement] = RowsOf(db.get(), line);
      EXPECT_EQ(line["rows"].get<int64_t>(), rowsOf[statement]);
      if (line["kept"].get<bool>()) {
        // Answered from memory: nothing ran, on the run's own connection.
        ++kept;
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(connection, 0);
      } else if (connection == 0) {
        // The run's own connection: the run waited as long as the database worked.
        EXPECT_EQ(wait, ran);
      } else {
        ++onReadConnections;
      }
    }
    EXPECT_GT(kept, 0) << "the hours and holidays are asked twice";
    if (jobs == 8) {
      EXPECT_GT(onReadConnections, 0);
    }
  }
}

// Every commit turns the sign of all of company 1's calculated event values, so the
// salaries, salary bands, absence and overtime hours, costs and partners' figures change at
// once; turning a sign is exact, so after k commits the database is in one of two states.
constexpr const char* kChange =
    "UPDATE CalculoEvento SET ValorEvento = -ValorEvento WHERE CodigoEmpresa = 1";
constexpr int kCommits = 60;

void ApplyChanges(const std::string& database, int commits, std::chrono::milliseconds pause) {
  // A failure raises: in the writer process it ends the process with a failed status.
  const nrw::sqlite::DatabaseHandle db = nrw::sqlite::OpenDatabase(database, SQLITE_OPEN_READWRITE);
  sqlite3_busy_timeout(db.get(), 10000);
  for (int i = 0; i < commits; ++i) {
    nrw::sqlite::ExecuteScript(db.get(), kChange);
    std::this_thread::sleep_for(pause);
  }
}

TEST_F(ParallelRun, WhileAnotherProcessCommitsTheReportIsOfOneStateOfTheDatabase) {
  const std::string live = Folder().File("live.db");
  std::filesystem::copy_file(Database(), live);
  nrw::sqlite::ExecuteScript(nrw::sqlite::OpenDatabase(live, SQLITE_OPEN_READWRITE).get(),
                             "PRAGMA journal_mode = WAL");
  // The report after an even and after an odd number of commits, one statement at a time.
  const std::string state = Folder().File("state.db");
  std::filesystem::copy_file(live, state);
  std::set<std::string> candidates;
  candidates.insert(RunReport(Folder(), state, 1, 1, false).report);
  ApplyChanges(state, 1, std::chrono::milliseconds(0));
  candidates.insert(RunReport(Folder(), state, 1, 1, false).report);
  ASSERT_EQ(candidates.size(), 2u) << "a commit changes the report";

  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ApplyChanges(live, kCommits, std::chrono::milliseconds(2));
    _exit(0);
  }
  std::vector<std::string> reports;
  int status = 0;
  while (waitpid(writer, &status, WNOHANG) == 0)
    reports.push_back(RunReport(Folder(), live, 8, 1, false).report);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  ASSERT_FALSE(reports.empty());
  for (size_t i = 0; i < reports.size(); ++i)
    EXPECT_EQ(candidates.count(reports[i]), 1u) << "run " << i << " mixes two states";
}

// Another program puts a database in place by renaming it over the file (as a copy made
// elsewhere is put in place): a run opened the one before, its read connections open the
// name again. They must read the run's file or none.
TEST_F(ParallelRun, WhileTheFileIsRenamedOverEachReportIsOfOneWholeDatabase) {
  const std::string other = Folder().File("other.db");
  const ProcessResult made =
      RunNrw({"demo-db", "-o", other, "--employees", "60", "--companies", "1", "--seed", "2"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string first = Folder().File("first.db");
  const ProcessResult madeFirst =
      RunNrw({"demo-db", "-o", first, "--employees", "60", "--companies", "1", "--seed", "1"});
  ASSERT_EQ(madeFirst.status, 0) << madeFirst.err;
  const std::set<std::string> wholes = {RunReport(Folder(), first, 1, 1, false).report,
                                        RunReport(Folder(), other, 1, 1, false).report};
  ASSERT_EQ(wholes.size(), 2u) << "the two databases give different reports";

  const std::string current = Folder().File("current.db");
  const std::string next = Folder().File("current.db.next");
  std::filesystem::create_hard_link(first, current);
  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    for (int i = 0; !stop; ++i) {
      // A name of its own, then one rename: the file always exists and is always whole.
      std::filesystem::create_hard_link(i % 2 == 0 ? other : first, next);
      std::filesystem::rename(next, current);
      ++swaps;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // With the check of each read connection's file left out, 12 runs of 50 printed a mix
  // under the address sanitizer and 27 in the release build (every run with neither check):
  // 50 runs miss that fault about once in a million, in a third of the time of 150.
  constexpr int kRuns = 50;
  int mixed = 0;
  for (int run = 0; run < kRuns; ++run) {
    if (wholes.count(RunReport(Folder(), current, 8, 1, false).report) == 0)
      ++mixed;
  }
  stop = true;
  swapper.join();
  EXPECT_GT(swaps.load(), kRuns) << "the file was renamed over while the runs read it";
  EXPECT_EQ(mixed, 0) << "of " << kRuns << " runs, reports that are neither database's";
}

}  // namespace
}  // namespace nrwtest
