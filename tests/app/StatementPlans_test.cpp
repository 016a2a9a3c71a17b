// How every statement of a whole run, under both criteria, reads the demo database: no
// statement walks the calculated events, the calculation rows or the periods from end to
// end, and every statement restricted to competences searches the periods' index of
// competences (PeriodoCalculo_Compet). The statements come from the run's own trace; what
// each reads is taken from its compiled program (the cursors it opens on which table or
// index, and how it positions them), not from the wording of SQLite's plan.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/DemoDatabaseSuite.h"
#include "app/NrwProcess.h"
#include "app/PayrollSqlite.h"

namespace nrwtest {
namespace {

struct TracedStatement {
  std::string sql;
  PayrollSqlite::Parameters parameters;
};

std::vector<TracedStatement> TraceOfRun(const TemporaryFolder& folder, const std::string& database,
                                        const std::vector<std::string>& parameters) {
  std::vector<std::string> arguments = {
      "run", "--db", database, "-o", "/dev/null", "--trace-sql", folder.File("trace.jsonl")};
  for (const std::string& parameter : parameters) {
    arguments.push_back("-p");
    arguments.push_back(parameter);
  }
  const ProcessResult result = RunNrw(arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<TracedStatement> statements;
  std::istringstream lines(ReadFile(folder.File("trace.jsonl")));
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json traced = nlohmann::json::parse(line);
    TracedStatement statement{traced["sql"], {}};
    for (const auto& [name, value] : traced["params"].items())
      statement.parameters[":" + name] = value.get<std::string>();
    statements.push_back(std::move(statement));
  }
  return statements;
}

// What a compiled statement does with each table and index it opens: walks it from one end
// to the other (starts at an end, Rewind or Last, with no key that stops it), or searches it
// (seeks a key, or stops at one: a range bounded on one side starts at an end).
struct CursorUse {
  std::string object;  // the table or index, as sqlite_schema names it
  std::string table;   // the table it belongs to
  bool walked = false, searched = false;
};

std::vector<CursorUse> CursorUses(const PayrollSqlite& db, const std::string& sql,
                                  const PayrollSqlite::Parameters& parameters) {
  std::map<std::string, std::pair<std::string, std::string>> objectOfRootPage;
  for (const PayrollSqlite::Row& row :
       db.Rows("SELECT rootpage, name, tbl_name FROM sqlite_schema WHERE rootpage > 0"))
    objectOfRootPage[row[0]] = {row[1], row[2]};
  static const std::set<std::string> ends = {"Rewind", "Last"};
  static const std::set<std::string> bounds = {"IdxGT", "IdxGE", "IdxLT", "IdxLE"};
  static const std::set<std::string> seeks = {"SeekGE",    "SeekGT",   "SeekLE",   "SeekLT",
                                              "SeekScan",  "Found",    "NotFound", "NoConflict",
                                              "SeekRowid", "NotExists"};
  std::map<std::string, CursorUse> cursors;  // by cursor number
  std::set<std::string> fromAnEnd, bounded;
  // EXPLAIN's columns: addr, opcode, p1, p2, p3, p4, p5, comment.
  for (const PayrollSqlite::Row& op : db.Rows("EXPLAIN " + sql, parameters)) {
    const std::string& opcode = op.at(1);
    const std::string& cursor = op.at(2);
    if ((opcode == "OpenRead" || opcode == "ReopenIdx") && op.at(4) == "0") {
      const auto object = objectOfRootPage.find(op.at(3));
      if (object != objectOfRootPage.end())
        cursors[cursor] = {object->second.first, object->second.second};
    } else if (const auto use = cursors.find(cursor); use != cursors.end()) {
      if (ends.contains(opcode))
        fromAnEnd.insert(cursor);
      if (bounds.contains(opcode))
        bounded.insert(cursor);
      use->second.searched |= seeks.contains(opcode) || bounds.contains(opcode);
    }
  }
  std::vector<CursorUse> uses;
  for (auto& [number, use] : cursors) {
    use.walked = fromAnEnd.contains(number) && !bounded.contains(number);
    uses.push_back(use);
  }
  return uses;
}

std::string Describe(const std::vector<CursorUse>& uses) {
  std::string text;
  for (const CursorUse& use : uses)
    text += use.object + " (" + use.table + "):" + (use.walked ? " walked" : "") +
            (use.searched ? " searched" : "") + "\n";
  return text;
}

const std::set<std::string> kLargeTables = {"CalculoEvento", "FuncPerCalculo", "PeriodoCalculo"};

class StatementPlans : public DemoDatabaseSuite {};

// The reading of programs itself, on statements whose access is known: without it the test
// below could pass on programs it no longer understands.
TEST_F(StatementPlans, ProgramsShowWalksAndSearches) {
  const PayrollSqlite db(Database());
  const struct {
    std::string sql, object;
    bool walked, searched;
  } cases[] = {
      {"SELECT count(*) FROM CalculoEvento WHERE ValorEvento > 1000", "CalculoEvento", true, false},
      {"SELECT CodigoPerCalculo FROM PeriodoCalculo WHERE Compet = '2025-01-01'",
       "PeriodoCalculo_Compet", false, true},
      {"SELECT CodigoPerCalculo FROM PeriodoCalculo WHERE Compet <= '2025-01-01'",
       "PeriodoCalculo_Compet", false, true},
      {"SELECT CodigoPerCalculo FROM PeriodoCalculo NOT INDEXED WHERE Compet = '2025-01-01'",
       "PeriodoCalculo", true, false},
  };
  for (const auto& c : cases) {
    const std::vector<CursorUse> uses = CursorUses(db, c.sql, {});
    SCOPED_TRACE(c.sql + "\n" + Describe(uses));
    const auto use = std::find_if(uses.begin(), uses.end(),
                                  [&](const CursorUse& u) { return u.object == c.object; });
    ASSERT_NE(use, uses.end());
    EXPECT_EQ(use->walked, c.walked);
    EXPECT_EQ(use->searched, c.searched);
  }
}

TEST_F(StatementPlans, NoStatementWalksALargeTableAndCompetencesSearchTheirIndex) {
  const PayrollSqlite db(Database());
  std::vector<TracedStatement> statements;
  for (const char* criterion : {"pCriterio=1", "pCriterio=2"}) {
    const std::vector<TracedStatement> run =
        TraceOfRun(Folder(), Database(),
                   {"pQuebra=3", "pDataInicial=01/01/2025", "pDataFinal=31/12/2025",
                    "pDataEmissao=15/01/2026", criterion});
    ASSERT_GE(run.size(), 19u) << criterion;
    statements.insert(statements.end(), run.begin(), run.end());
  }
  int restricted = 0;
  for (size_t i = 0; i < statements.size(); ++i) {
    const TracedStatement& statement = statements[i];
    const std::vector<CursorUse> uses = CursorUses(db, statement.sql, statement.parameters);
    SCOPED_TRACE("statement " + std::to_string(i + 1) + ":\n" + statement.sql + "\n" +
                 Describe(uses));
    ASSERT_FALSE(uses.empty());
    for (const CursorUse& use : uses)
      EXPECT_FALSE(kLargeTables.contains(use.table) && use.walked) << use.object;
    if (std::regex_search(statement.sql, std::regex(R"(\bp(c)?\.Compet\b)"))) {
      ++restricted;
      EXPECT_TRUE(std::any_of(uses.begin(), uses.end(), [](const CursorUse& use) {
        return use.object == "PeriodoCalculo_Compet" && use.searched && !use.walked;
      }));
    }
  }
  EXPECT_GE(restricted, 2 * 8 + 11) << "the statements that read calculations";
}

// The distinct statements of a trace (text and values), in the order first asked.
std::vector<std::string> DistinctStatements(const std::string& trace) {
  std::vector<std::string> distinct;
  std::set<std::string> seen;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json traced = nlohmann::json::parse(line);
    const std::string key = traced["sql"].dump() + traced["params"].dump();
    if (seen.insert(key).second)
      distinct.push_back(key);
  }
  return distinct;
}

// `nrw run --explain` asks for the statements a run asks for, runs none of them to its rows,
// and prints each distinct one once with its values and the database's plan.
TEST_F(StatementPlans, ExplainPrintsThePlanOfEachDistinctStatementWithoutRunningThem) {
  const std::vector<std::string> period = {
      "-p", "pQuebra=3", "-p", "pDataInicial=01/01/2025", "-p", "pDataFinal=31/12/2025"};
  for (const std::string criterion : {"1", "2"}) {
    SCOPED_TRACE("criterion " + criterion);
    const auto run = [&](std::vector<std::string> more) {
      std::vector<std::string> arguments = {"run", "--db", Database(), "-p",
                                            "pCriterio=" + criterion};
      arguments.insert(arguments.end(), period.begin(), period.end());
      arguments.insert(arguments.end(), more.begin(), more.end());
      const ProcessResult result = RunNrw(arguments);
      EXPECT_EQ(result.status, 0) << result.err;
      return result;
    };
    run({"-o", "/dev/null", "--trace-sql", Folder().File("report.jsonl")});
    const ProcessResult explained =
        run({"--explain", "--trace-sql", Folder().File("explained.jsonl")});
    const std::vector<std::string> reported =
        DistinctStatements(ReadFile(Folder().File("report.jsonl")));
    const std::string explainedTrace = ReadFile(Folder().File("explained.jsonl"));
    const std::vector<std::string> asked = DistinctStatements(explainedTrace);
    if (criterion == "1") {
      EXPECT_EQ(asked, reported);
    } else {
      // The original figures look up the minimum wage of the salaries they read: with no
      // rows read, that one is never asked for.
      for (const std::string& statement : asked)
        EXPECT_NE(std::find(reported.begin(), reported.end(), statement), reported.end())
            << statement;
      EXPECT_GE(asked.size() + 1, reported.size());
    }
    std::istringstream lines(explainedTrace);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(nlohmann::json::parse(line)["rows"], 0) << line.substr(0, 120);

    // Blocks "-- statement N of M", its text, its values, "-- plan" and the plan's steps.
    size_t blocks = 0;
    bool inPlan = false;
    std::string plan;
    const auto endOfBlock = [&] {
      if (inPlan) {
        EXPECT_TRUE(std::regex_search(plan, std::regex("SCAN|SEARCH"))) << plan;
      }
      inPlan = false;
      plan.clear();
    };
    std::istringstream printed(explained.out);
    for (std::string line; std::getline(printed, line);) {
      if (line.starts_with("-- statement ")) {
        endOfBlock();
        ++blocks;
        EXPECT_EQ(line,
                  "-- statement " + std::to_string(blocks) + " of " + std::to_string(asked.size()));
      } else if (line == "-- plan") {
        inPlan = true;
      } else if (inPlan) {
        plan += line + "\n";
      }
    }
    endOfBlock();
    EXPECT_EQ(blocks, asked.size()) << explained.out.substr(0, 2000);
  }
}

}  // namespace
}  // namespace nrwtest
