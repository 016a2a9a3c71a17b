// The payroll schema: it creates every table and column that the report's statements read,
// with portable column types, and the correlated "latest location row" subqueries of the
// statements are answered by an index search, on an empty schema as on a demo database with
// statistics.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "app/PayrollSqlite.h"
#include "payroll/DemoDatabase.h"
#include "plugins/kvrIndicadores/ReportStatements.h"
#include "support/FixtureDatabase.h"
#include "support/TemporaryFolder.h"

namespace nrwtest {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

struct TableColumns {
  std::string table;
  std::vector<std::string> columns;
};

const std::vector<TableColumns> kColumnsRead = {
    {"Funcionario",
     {"CodigoEmpresa", "CodigoFuncContr", "DataAdm", "DataDem", "Sexo", "DataNasc",
      "CodigoTipoContr"}},
    {"FuncLocal",
     {"CodigoEmpresa", "CodigoFuncContr", "DataTransf", "TipoTransf", "CodigoEstab",
      "ClassifOrgan"}},
    {"TipoContrato", {"CodigoTipoContr", "ConstaCaged"}},
    {"FuncPerCalculo", {"CodigoEmpresa", "CodigoFuncContr", "CodigoPerCalculo", "DataLocal"}},
    {"PeriodoCalculo", {"CodigoEmpresa", "CodigoPerCalculo", "Compet"}},
    {"CalculoEvento",
     {"CodigoEmpresa", "CodigoPerCalculo", "CodigoFuncContr", "CodigoEvento", "ValorEvento",
      "ReferEvento"}},
    {"Evento", {"CodigoEvento", "CodigoEstrut", "CodigoProced"}},
    {"FeriasEvento",
     {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "DataInicialFerias", "CodigoEvento",
      "ValorEvento"}},
    {"ReciboFerias",
     {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "DataInicialFerias", "TipoRecibo"}},
    {"Afastamento", {"CodigoEmpresa", "CodigoFuncContr", "CodigoSit", "DataAfast", "DataTermino"}},
    {"Situacao", {"CodigoSit", "TipoSit"}},
    {"Empresa", {"CodigoEmpresa", "NomeEmpresa"}},
    {"ESTAB", {"CodigoEmpresa", "CodigoEstab", "NomeEstab"}},
    {"Organograma", {"CodigoEmpresa", "CodigoEstab", "ClassifOrgan", "DescrOrgan"}},
};

TEST(SchemaTest, CreatesEveryTableAndColumnTheReportReads) {
  FixtureDatabase fixture;
  PayrollSqlite db(fixture.Path());
  for (const TableColumns& expected : kColumnsRead) {
    std::vector<std::string> present;
    for (const auto& row : db.Rows("PRAGMA table_info(" + expected.table + ")"))
      present.push_back(Lower(row[1]));
    EXPECT_FALSE(present.empty()) << "no table " << expected.table;
    for (const std::string& column : expected.columns)
      EXPECT_NE(std::find(present.begin(), present.end(), Lower(column)), present.end())
          << expected.table << "." << column;
  }
}

// Standard types only, so that the same DDL serves PostgreSQL.
TEST(SchemaTest, DeclaresOnlyStandardColumnTypes) {
  FixtureDatabase fixture;
  PayrollSqlite db(fixture.Path());
  const std::regex standard(R"(INTEGER|DATE|VARCHAR\(\d+\)|NUMERIC\(15,2\))");
  const auto tables = db.Rows("SELECT name FROM sqlite_schema WHERE type = 'table'");
  EXPECT_EQ(tables.size(), kColumnsRead.size());
  for (const auto& table : tables) {
    for (const auto& column : db.Rows("PRAGMA table_info(" + table[0] + ")"))
      EXPECT_TRUE(std::regex_match(column[2], standard))
          << table[0] << "." << column[1] << " " << column[2];
  }
}

// Dates kept as ISO text must also compare as dates: a column of type DATE has numeric
// affinity in SQLite, which must leave 'YYYY-MM-DD' as text.
TEST(SchemaTest, KeepsIsoDatesAsText) {
  FixtureDatabase fixture;
  fixture.Exec(
      "INSERT INTO Empresa VALUES (1, 'E');"
      "INSERT INTO TipoContrato VALUES (1, 'T', 1);"
      "INSERT INTO Funcionario (CodigoEmpresa, CodigoFuncContr, NomeFunc, Sexo, DataNasc, "
      "DataAdm, DataDem, CodigoTipoContr) VALUES (1, 1, 'F', 1, '1990-05-17', '2024-02-01', "
      "NULL, 1)");
  PayrollSqlite db(fixture.Path());
  const auto rows = db.Rows(
      "SELECT typeof(DataAdm), DataAdm < '2024-02-01 00:00:00.001', DataAdm > '2024-01-31 "
      "23:59:59.999', typeof(DataDem) FROM Funcionario");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (PayrollSqlite::Row{"text", "1", "1", "null"}));
}

struct SubqueryPlanCase {
  int criterio;
  std::string statement;
  // What the index search of each subquery must bind, in plan order.
  std::vector<std::string> searchTerms;
  int quebra = 1;  // the grouping level of the statement's text
};

const char* const kLatestBefore = "CodigoEmpresa=? AND CodigoFuncContr=? AND DataTransf<?";
// The first location row of a contract.
const char* const kFirst = "CodigoEmpresa=? AND CodigoFuncContr=?";

const std::vector<SubqueryPlanCase> kSubqueryPlans = {
    {kCriterioOriginal,
     "FSQLFUNCPRIM",
     {"CodigoEmpresa=? AND CodigoFuncContr=? AND TipoTransf=? AND DataTransf>?"}},
    {kCriterioOriginal,
     "FSQLFUNULT",
     {"CodigoEmpresa=? AND CodigoFuncContr=? AND TipoTransf=? AND DataTransf>?"}},
    {kCriterioOriginal, "FSQLDEM", {kLatestBefore}},
    {kCriterioOriginal, "FSQLSEXO", {kLatestBefore}},
    {kCriterioOriginal, "FSQLIdade", {kLatestBefore}},
    {kCriterioOriginal, "FSQLFerias", {kLatestBefore}},
    {kCriterioOriginal, "FSQLAfastamento", {kLatestBefore}},
    // The corrected figures: the location on a day, the latest row on or before it or else
    // the first one; and the row before a transfer.
    {kCriterioCorrigido, "FSQLFUNCPRIM", {kLatestBefore, kFirst}},
    {kCriterioCorrigido, "FSQLFUNULT", {kLatestBefore, kFirst}},
    {kCriterioCorrigido, "FSQLADM", {kLatestBefore, kFirst}},
    {kCriterioCorrigido, "FSQLDEM", {kLatestBefore, kFirst}},
    {kCriterioCorrigido, "FSQLSEXO", {kLatestBefore, kFirst}},
    {kCriterioCorrigido, "FSQLIdade", {kLatestBefore, kFirst}},
    {kCriterioCorrigido, "FSQLFerias", {kLatestBefore, kFirst}},
    {kCriterioCorrigido, "FSQLAfastamento", {kLatestBefore, kFirst}},
    {kCriterioCorrigido, "FSQLTransfRecebidas", {kLatestBefore}, 3},
    {kCriterioCorrigido, "FSQLTransfCedidas", {kLatestBefore}, 3},
};

// Checks that every correlated subquery of the statement is one covering-index search.
void ExpectSubqueriesSearchAnIndex(const PayrollSqlite& db, const std::string& where) {
  for (const SubqueryPlanCase& c : kSubqueryPlans) {
    const std::vector<ReportStatement> statements = ReportStatements(c.criterio, c.quebra);
    const auto statement = std::find_if(statements.begin(), statements.end(),
                                        [&](const auto& s) { return s.name == c.statement; });
    ASSERT_NE(statement, statements.end()) << c.statement;
    const auto plan = db.Plan(statement->sql);
    std::string planText;
    for (const auto& step : plan)
      planText += std::to_string(step.parent) + " " + step.detail + "\n";
    size_t subqueries = 0;
    for (const auto& step : plan) {
      if (step.detail.rfind("CORRELATED SCALAR SUBQUERY", 0) != 0)
        continue;
      const std::string terms =
          subqueries < c.searchTerms.size() ? c.searchTerms[subqueries] : std::string("?");
      ++subqueries;
      int children = 0;
      for (const auto& child : plan) {
        if (child.parent != step.id)
          continue;
        ++children;
        EXPECT_TRUE(child.detail.rfind("SEARCH ", 0) == 0 &&
                    child.detail.find(" USING COVERING INDEX ") != std::string::npos &&
                    child.detail.find("(" + terms + ")") != std::string::npos)
            << where << ", " << c.statement << " (" << c.criterio << "):\n"
            << planText;
      }
      EXPECT_EQ(children, 1) << where << ", " << c.statement << ":\n" << planText;
    }
    EXPECT_EQ(subqueries, c.searchTerms.size()) << where << ", " << c.statement << ":\n"
                                                << planText;
  }
}

TEST(SchemaTest, LatestLocationSubqueriesSearchAnIndexOnAnEmptySchema) {
  FixtureDatabase fixture;
  ExpectSubqueriesSearchAnIndex(PayrollSqlite(fixture.Path()), "empty schema");
}

TEST(SchemaTest, LatestLocationSubqueriesSearchAnIndexOnTheDemoDatabase) {
  TemporaryFolder folder;
  payroll::DemoOptions options;
  options.path = folder.File("demo.db");
  payroll::GenerateDemoDatabase(options);
  PayrollSqlite db(options.path);
  EXPECT_GT(db.Number("SELECT count(*) FROM sqlite_stat1"), 0) << "no statistics";
  ExpectSubqueriesSearchAnIndex(db, "demo database");
}

}  // namespace
}  // namespace nrwtest
