// The query plan of every statement a whole run executes, under both criteria, on the demo
// database: no
// statement walks the calculated events, the calculation rows or the periods from end to
// end, and every statement restricted to competences starts from the periods of those
// competences (PeriodoCalculo_Compet). The statements come from the run's own trace.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The names the statement gives the large tables ("CalculoEvento ce" gives "ce").
std::set<std::string> LargeTableAliases(const std::string& sql) {
  static const std::regex table(R"((CalculoEvento|FuncPerCalculo|PeriodoCalculo)\s+(\w+))",
                                std::regex::icase);
  std::set<std::string> aliases;
  for (auto match = std::sregex_iterator(sql.begin(), sql.end(), table);
       match != std::sregex_iterator(); ++match) {
    const std::string alias = (*match)[2];
    aliases.insert(alias == "on" || alias == "where" || alias == "join" ? (*match)[1].str()
                                                                        : alias);
  }
  return aliases;
}

TEST(StatementPlans, NoStatementWalksALargeTableAndCompetencesStartFromTheirPeriods) {
  TemporaryFolder folder;
  const std::string database = folder.File("payroll.db");
  const ProcessResult made = RunNrw({"demo-db", "-o", database});
  ASSERT_EQ(made.status, 0) << made.err;
  const PayrollSqlite db(database);

  std::vector<TracedStatement> statements;
  for (const char* criterion : {"pCriterio=1", "pCriterio=2"}) {
    const std::vector<TracedStatement> run =
        TraceOfRun(folder, database,
                   {"pQuebra=3", "pDataInicial=01/01/2025", "pDataFinal=31/12/2025",
                    "pDataEmissao=15/01/2026", criterion});
    ASSERT_GE(run.size(), 19u) << criterion;
    statements.insert(statements.end(), run.begin(), run.end());
  }
  int restricted = 0;
  for (size_t i = 0; i < statements.size(); ++i) {
    const TracedStatement& statement = statements[i];
    std::string plan;
    for (const PayrollSqlite::Row& row :
         db.Rows("EXPLAIN QUERY PLAN " + statement.sql, statement.parameters))
      plan += row.at(3) + "\n";
    SCOPED_TRACE("statement " + std::to_string(i + 1) + ":\n" + statement.sql + "\n" + plan);
    ASSERT_FALSE(plan.empty());
    for (const std::string& alias : LargeTableAliases(statement.sql)) {
      EXPECT_EQ(plan.find("SCAN " + alias + "\n"), std::string::npos) << alias;
      EXPECT_EQ(plan.find("SCAN " + alias + " "), std::string::npos) << alias;
    }
    if (std::regex_search(statement.sql, std::regex(R"(\bp(c)?\.Compet\b)"))) {
      ++restricted;
      EXPECT_NE(plan.find("USING COVERING INDEX PeriodoCalculo_Compet (Compet"), std::string::npos);
    }
  }
  EXPECT_GE(restricted, 2 * 8 + 11) << "the statements that read calculations";
}

}  // namespace
}  // namespace nrwtest
