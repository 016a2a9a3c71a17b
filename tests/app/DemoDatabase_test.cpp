// The demo payroll database: the same options give the same file, whatever the number of
// threads making it, a different seed a different one; an existing file is kept unless forced, and
// nothing half-written stays behind; the generated rows keep the promises of the schema and of the
// generator's design; and every indicator of the report finds data for the twelve months of 2025 in
// the default database.
#include "payroll/DemoDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/PayrollSqlite.h"
#include "nrw/Exception.h"
#include "plugins/kvrIndicadores/ReportStatements.h"
#include "statements/Statements.h"
#include "support/TemporaryFolder.h"

namespace nrwtest {
namespace {

// Tests the generator at two scales. The DemoDatabaseFileTest cases generate files of their own in
// a temporary folder and compare bytes, refusals and leftovers. The DemoDatabaseTest cases share
// one default database, made once, and query it through Db, or through Run2025 for a statement of
// the report. That database is not changed by them, so their order does not matter.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two companies, 60 contracts and the six months from January to June 2025, quick to generate. The
// seed, the threads and `force` keep their defaults, and tests change single fields from here.
payroll::DemoOptions SmallOptions(const std::string& path) {
  payroll::DemoOptions options;
  options.path = path;
  options.companies = 2;
  options.employees = 60;
  options.firstYear = 2025;
  options.firstMonth = 1;
  options.lastYear = 2025;
  options.lastMonth = 6;
  return options;
}

TEST(DemoDatabaseFileTest, SameOptionsGiveTheSameFileAndAnotherSeedAnother) {
  TemporaryFolder folder;
  payroll::GenerateDemoDatabase(SmallOptions(folder.File("a.db")));
  payroll::GenerateDemoDatabase(SmallOptions(folder.File("b.db")));
  payroll::DemoOptions otherSeed = SmallOptions(folder.File("c.db"));
  // Differs from the options of a.db in the seed and the path alone, so a different content must
  // come from the seed.
  otherSeed.seed = 2;
  payroll::GenerateDemoDatabase(otherSeed);

  const std::string a = FileBytes(folder.File("a.db"));
  ASSERT_GT(a.size(), 4096u);
  // The length is given because the header of an SQLite file ends with a zero byte, at which a
  // plain C string would stop.
  EXPECT_EQ(a.substr(0, 16), std::string("SQLite format 3\0", 16));
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both binary files on a failure.
  EXPECT_TRUE(a == FileBytes(folder.File("b.db"))) << "two runs with one seed differ";
  EXPECT_FALSE(a == FileBytes(folder.File("c.db"))) << "another seed gives the same file";
  // The exact list shows that no temporary or journal file remains after a successful run.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"a.db", "b.db", "c.db"}));
}

// Each pass writes a file of its own with the same seed. The result of one thread is the reference
// for three and eight.
TEST(DemoDatabaseFileTest, AnyNumberOfThreadsGivesTheSameFile) {
  TemporaryFolder folder;
  // Parts of more than one block of rows each, more parts than threads.
  payroll::DemoOptions options = SmallOptions("");
  options.companies = 3;
  options.employees = 3000;
  options.lastMonth = 12;
  std::string alone;
  // The 1 has to come first: its pass fills `alone`, which the later passes compare with.
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    options.path = folder.File("t" + std::to_string(threads) + ".db");
    options.threads = threads;
    payroll::GenerateDemoDatabase(options);
    const std::string bytes = FileBytes(options.path);
    if (threads == 1)
      alone = bytes;
    // A floor of 4 MiB, so that the comparison cannot pass on files too small to divide the work.
    ASSERT_GT(bytes.size(), size_t{4} << 20);
    EXPECT_TRUE(bytes == alone) << "the file depends on the number of threads";
  }
}

TEST(DemoDatabaseFileTest, KeepsAnExistingFileUnlessForced) {
  TemporaryFolder folder;
  const std::string path = folder.File("payroll.db");
  // Text that is no database, so the file is kept for existing and not for what it holds.
  std::ofstream(path) << "not to be lost";

  payroll::DemoOptions options = SmallOptions(path);
  EXPECT_THROW(payroll::GenerateDemoDatabase(options), nrw::Exception);
  EXPECT_EQ(FileBytes(path), "not to be lost");
  // A refused run must not leave a half-made file next to the old one either.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"payroll.db"});

  // The same path and options, now with permission to replace the file.
  options.force = true;
  payroll::GenerateDemoDatabase(options);
  EXPECT_EQ(FileBytes(path).substr(0, 15), "SQLite format 3");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"payroll.db"});
}

TEST(DemoDatabaseFileTest, RefusesInvalidOptionsWithoutWritingAnything) {
  struct Case {
    std::string what;
    // Breaks one thing in options that are otherwise valid. The lambdas below capture nothing,
    // which lets them convert to this plain function pointer.
    void (*change)(payroll::DemoOptions&);
  };
  // The values play against SmallOptions: one contract is too few because there are two companies,
  // and a first year of 2026 lies after the last competence, June 2025.
  const std::vector<Case> cases = {
      {"no company", [](payroll::DemoOptions& o) { o.companies = 0; }},
      {"fewer contracts than companies", [](payroll::DemoOptions& o) { o.employees = 1; }},
      {"month 13", [](payroll::DemoOptions& o) { o.lastMonth = 13; }},
      {"month 0", [](payroll::DemoOptions& o) { o.firstMonth = 0; }},
      {"first competence after the last",
       [](payroll::DemoOptions& o) { o.firstYear = o.lastYear + 1; }},
      {"no path", [](payroll::DemoOptions& o) { o.path.clear(); }},
  };
  for (const Case& c : cases) {
    // A new folder for each row, so that a file found in it belongs to that row.
    TemporaryFolder folder;
    payroll::DemoOptions options = SmallOptions(folder.File("x.db"));
    c.change(options);
    EXPECT_THROW(payroll::GenerateDemoDatabase(options), nrw::Exception) << c.what;
    EXPECT_TRUE(folder.Entries().empty()) << c.what;
  }
  TemporaryFolder folder;
  // The options are valid here and the path is at fault: first its folder does not exist, then it
  // is itself a folder.
  EXPECT_THROW(payroll::GenerateDemoDatabase(SmallOptions(folder.File("missing/x.db"))),
               nrw::Exception);
  EXPECT_THROW(payroll::GenerateDemoDatabase(SmallOptions(folder.Path())), nrw::Exception);
  EXPECT_TRUE(folder.Entries().empty());
}

// The smallest database and the ends of the supported years: still consistent, still with the
// minimum wage of every company and competence.
TEST(DemoDatabaseFileTest, GeneratesTheSmallestAndTheOutermostSpans) {
  // `months` is the expected number of competences, counted by hand and not derived from the dates
  // by the code under test.
  struct Case {
    int companies, employees, firstYear, firstMonth, lastYear, lastMonth, months;
  };
  for (const Case& c : {Case{1, 1, 2025, 3, 2025, 3, 1}, Case{2, 5, 1950, 1, 1950, 2, 2},
                        Case{2, 5, 2100, 11, 2100, 12, 2}}) {
    TemporaryFolder folder;
    payroll::DemoOptions options;
    options.path = folder.File("edge.db");
    options.companies = c.companies;
    options.employees = c.employees;
    options.firstYear = c.firstYear;
    options.firstMonth = c.firstMonth;
    options.lastYear = c.lastYear;
    options.lastMonth = c.lastMonth;
    payroll::GenerateDemoDatabase(options);
    PayrollSqlite db(options.path);
    // Names the row by its first year and its number of contracts, which differ between the three.
    const std::string what = std::to_string(c.firstYear) + ", " + std::to_string(c.employees);
    EXPECT_TRUE(db.Rows("PRAGMA foreign_key_check").empty()) << what;
    EXPECT_EQ(db.Number("SELECT count(*) FROM Funcionario"), c.employees) << what;
    // One wage above zero is expected for each company and month: the second row, with two
    // companies and two months, must give 4.
    EXPECT_EQ(db.Number("SELECT count(*) FROM CalculoEvento WHERE CodigoEvento = 5015 AND "
                        "ValorEvento > 0"),
              c.companies * c.months)
        << what;
  }
}

// The default database, generated once for the checks below.
class DemoDatabaseTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The pointers are static because each test gets a
  // fixture object of its own and these must outlive them all.
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    payroll::DemoOptions options;
    options.path = folder_->File("demo.db");
    payroll::GenerateDemoDatabase(options);
    db_ = new PayrollSqlite(options.path);
  }
  static void TearDownTestSuite() {
    // The database object goes before the folder that holds its file.
    delete db_;
    delete folder_;
  }
  static const PayrollSqlite& Db() { return *db_; }

  // Runs a statement of the corrected figures, found by its name in the list of the report. A
  // statement with parameters needs them from the caller.
  static std::vector<PayrollSqlite::Row> Run2025(const std::string& statement,
                                                 const PayrollSqlite::Parameters& parameters = {}) {
    for (const auto& s : ReportStatements(kCriterioCorrigido))
      if (s.name == statement)
        return Db().Rows(s.sql, parameters);
    // An unknown name fails the test by itself; the empty result lets the caller go on to its own
    // checks.
    ADD_FAILURE() << "no statement " << statement;
    return {};
  }

 private:
  static inline TemporaryFolder* folder_ = nullptr;
  static inline PayrollSqlite* db_ = nullptr;
};

// Kept apart from the promises below because it can name the table of the first broken reference.
TEST_F(DemoDatabaseTest, EveryForeignKeyHolds) {
  const auto violations = Db().Rows("PRAGMA foreign_key_check");
  EXPECT_TRUE(violations.empty()) << violations.size() << " rows, first in table "
                                  << (violations.empty() ? "" : violations[0][0]);
}

// Each promise is written as its opposite, a count of the rows that break it, so a failure prints
// how many there are.
TEST_F(DemoDatabaseTest, RowsKeepTheGeneratorsPromises) {
  struct Promise {
    std::string what;
    std::string violations;  // counts the rows that break it
  };
  // For a Compet of 2025-02-01 this gives 2025-03-01 and then 2025-02-28. It relies on the
  // competence being the first day of its month, which is one of the promises below.
  const std::string monthEnd = "date(pc.Compet, '+1 month', '-1 day')";
  // Dates are ISO text, so comparing them as text gives their order, and '9999-12-31' stands in
  // for a date still open. A comparison with NULL is not true in SQL, so a contract without
  // DataDem breaks no rule that compares it directly; IS NOT is used where a NULL must count as a
  // breach. In the rule on later location rows the first row has no predecessor and falls out of
  // the join. For the ages, a birth on or before 1949-12-31 would mean 76 years at the end of
  // 2025. The net is rounded to cents because the amounts are floating-point numbers.
  const std::vector<Promise> promises = {
      {"a dismissal comes after the admission",
       "SELECT count(*) FROM Funcionario WHERE DataDem <= DataAdm"},
      {"every contract starts with a location row of TipoTransf 1 at the admission",
       "SELECT count(*) FROM Funcionario f WHERE NOT EXISTS (SELECT 1 FROM FuncLocal fl WHERE "
       "fl.CodigoEmpresa = f.CodigoEmpresa AND fl.CodigoFuncContr = f.CodigoFuncContr AND "
       "fl.DataTransf = f.DataAdm AND fl.TipoTransf = 1)"},
      {"location rows lie within the contract and the generated months",
       "SELECT count(*) FROM FuncLocal fl JOIN Funcionario f USING (CodigoEmpresa, "
       "CodigoFuncContr) WHERE fl.DataTransf < f.DataAdm OR fl.DataTransf > coalesce(f.DataDem, "
       "'2025-12-31')"},
      {"a later TipoTransf 1 row moves to another establishment, a TipoTransf 2 row to another "
       "unit of the same establishment",
       "SELECT count(*) FROM FuncLocal fl JOIN FuncLocal prev ON prev.CodigoEmpresa = "
       "fl.CodigoEmpresa AND prev.CodigoFuncContr = fl.CodigoFuncContr AND prev.DataTransf = "
       "(SELECT max(DataTransf) FROM FuncLocal p WHERE p.CodigoEmpresa = fl.CodigoEmpresa AND "
       "p.CodigoFuncContr = fl.CodigoFuncContr AND p.DataTransf < fl.DataTransf) WHERE NOT "
       "((fl.TipoTransf = 1 AND fl.CodigoEstab <> prev.CodigoEstab) OR (fl.TipoTransf = 2 AND "
       "fl.CodigoEstab = prev.CodigoEstab AND fl.ClassifOrgan <> prev.ClassifOrgan))"},
      {"a calculation period is monthly, its competence the first day of the month",
       "SELECT count(*) FROM PeriodoCalculo WHERE strftime('%d', Compet) <> '01' OR "
       "CodigoPerCalculo <> CAST(strftime('%Y%m', Compet) AS INTEGER)"},
      {"every contract in force in a month is in that month's period",
       "SELECT count(*) FROM Funcionario f JOIN PeriodoCalculo pc USING (CodigoEmpresa) WHERE "
       "f.DataAdm <= " +
           monthEnd +
           " AND (f.DataDem IS NULL OR f.DataDem >= pc.Compet) AND NOT EXISTS (SELECT 1 FROM "
           "FuncPerCalculo fpc WHERE fpc.CodigoEmpresa = f.CodigoEmpresa AND fpc.CodigoPerCalculo "
           "= pc.CodigoPerCalculo AND fpc.CodigoFuncContr = f.CodigoFuncContr)"},
      {"only contracts in force in a month are in its period, placed by the location row in "
       "force at the end of the month or at the dismissal",
       "SELECT count(*) FROM FuncPerCalculo fpc JOIN PeriodoCalculo pc USING (CodigoEmpresa, "
       "CodigoPerCalculo) JOIN Funcionario f USING (CodigoEmpresa, CodigoFuncContr) WHERE "
       "f.DataAdm > " +
           monthEnd +
           " OR f.DataDem < pc.Compet OR fpc.DataLocal IS NOT (SELECT max(DataTransf) FROM "
           "FuncLocal fl WHERE fl.CodigoEmpresa = fpc.CodigoEmpresa AND fl.CodigoFuncContr = "
           "fpc.CodigoFuncContr AND fl.DataTransf <= min(" +
           monthEnd + ", coalesce(f.DataDem, '9999-12-31')))"},
      {"ages are 16 at the admission at least and 75 at the end of 2025 at most",
       "SELECT count(*) FROM Funcionario WHERE DataNasc > date(DataAdm, '-16 years') OR DataNasc "
       "<= date('2025-12-31', '-76 years')"},
      {"dates are ISO text",
       "SELECT count(*) FROM (SELECT DataNasc d FROM Funcionario UNION ALL SELECT DataAdm FROM "
       "Funcionario UNION ALL SELECT DataDem FROM Funcionario UNION ALL SELECT DataTransf FROM "
       "FuncLocal UNION ALL SELECT DataLocal FROM FuncPerCalculo UNION ALL SELECT Compet FROM "
       "PeriodoCalculo UNION ALL SELECT DataInicial FROM ReciboFerias UNION ALL SELECT "
       "DataInicialFerias FROM ReciboFerias UNION ALL SELECT DataAfast FROM Afastamento UNION "
       "ALL SELECT DataTermino FROM Afastamento) WHERE d IS NOT NULL AND (typeof(d) <> 'text' "
       "OR date(d) IS NOT d)"},
      {"the net (5020) is the earnings (5021) less the deductions (5023)",
       "SELECT count(*) FROM CalculoEvento p LEFT JOIN CalculoEvento n ON n.CodigoEmpresa = "
       "p.CodigoEmpresa AND n.CodigoPerCalculo = p.CodigoPerCalculo AND n.CodigoFuncContr = "
       "p.CodigoFuncContr AND n.CodigoEvento = 5020 LEFT JOIN CalculoEvento d ON "
       "d.CodigoEmpresa = p.CodigoEmpresa AND d.CodigoPerCalculo = p.CodigoPerCalculo AND "
       "d.CodigoFuncContr = p.CodigoFuncContr AND d.CodigoEvento = 5023 WHERE p.CodigoEvento = "
       "5021 AND (n.ValorEvento IS NULL OR round(p.ValorEvento - coalesce(d.ValorEvento, 0) - "
       "n.ValorEvento, 2) <> 0)"},
      {"a full month's salary of an employee is one to thirty minimum wages",
       "SELECT count(*) FROM CalculoEvento s JOIN Funcionario f USING (CodigoEmpresa, "
       "CodigoFuncContr) JOIN PeriodoCalculo pc USING (CodigoEmpresa, CodigoPerCalculo) JOIN "
       "CalculoEvento m ON m.CodigoEmpresa = s.CodigoEmpresa AND m.CodigoPerCalculo = "
       "s.CodigoPerCalculo AND m.CodigoEvento = 5015 WHERE s.CodigoEvento = 5002 AND "
       "s.ReferEvento = 30 AND f.CodigoTipoContr IN (1, 2, 3) AND (s.ValorEvento < m.ValorEvento "
       "OR s.ValorEvento > 30 * m.ValorEvento)"},
      {"a leave ends after it starts and before the dismissal",
       "SELECT count(*) FROM Afastamento a JOIN Funcionario f USING (CodigoEmpresa, "
       "CodigoFuncContr) WHERE a.DataTermino < a.DataAfast OR a.DataAfast <= f.DataAdm OR "
       "coalesce(a.DataTermino, '9999-12-31') > coalesce(f.DataDem, '9999-12-31')"},
      {"holiday receipts carry events; a cancelled receipt was reissued",
       "SELECT count(*) FROM ReciboFerias r WHERE NOT EXISTS (SELECT 1 FROM FeriasEvento e WHERE "
       "e.CodigoEmpresa = r.CodigoEmpresa AND e.CodigoFuncContr = r.CodigoFuncContr AND "
       "e.DataInicial = r.DataInicial AND e.DataInicialFerias = r.DataInicialFerias) OR "
       "(r.TipoRecibo = 3 AND NOT EXISTS (SELECT 1 FROM ReciboFerias n WHERE n.CodigoEmpresa = "
       "r.CodigoEmpresa AND n.CodigoFuncContr = r.CodigoFuncContr AND n.DataInicial = "
       "r.DataInicial AND n.TipoRecibo <> 3 AND n.DataInicialFerias > r.DataInicialFerias))"},
      {"holidays start after their acquisition year and within the contract",
       "SELECT count(*) FROM ReciboFerias r JOIN Funcionario f USING (CodigoEmpresa, "
       "CodigoFuncContr) WHERE r.DataInicialFerias < date(r.DataInicial, '+1 year') OR "
       "r.DataInicialFerias > coalesce(f.DataDem, '2025-12-31')"},
  };
  for (const Promise& promise : promises)
    EXPECT_EQ(Db().Number(promise.violations), 0) << promise.what;
}

// Checks the rows first and the amounts after them. SQLValorEvento has no order, so its answer is
// certain only while one row matches.
TEST_F(DemoDatabaseTest, RecordsTheMinimumWageOncePerCompanyAndCompetence) {
  // Three companies with 36 months each, January 2023 to December 2025, make 108 periods.
  EXPECT_EQ(Db().Number("SELECT count(*) FROM PeriodoCalculo"), 3 * 36);
  // Counts the periods whose number of wage rows is not exactly one, so a doubled wage fails as
  // well as a missing one.
  EXPECT_EQ(Db().Number("SELECT count(*) FROM PeriodoCalculo pc WHERE (SELECT count(*) FROM "
                        "CalculoEvento ce WHERE ce.CodigoEmpresa = pc.CodigoEmpresa AND "
                        "ce.CodigoPerCalculo = pc.CodigoPerCalculo AND ce.CodigoEvento = 5015) "
                        "<> 1"),
            0);
  struct Wage {
    std::string compet;
    double value;
  };
  // The months stand on both sides of each change: April 2023 is the last with 1302.00 and May the
  // first with 1320.00. For 2024 and 2025, January and December show one value from end to end.
  for (const Wage& wage :
       {Wage{"2023-01-01", 1302.00}, Wage{"2023-04-01", 1302.00}, Wage{"2023-05-01", 1320.00},
        Wage{"2023-12-01", 1320.00}, Wage{"2024-01-01", 1412.00}, Wage{"2024-12-01", 1412.00},
        Wage{"2025-01-01", 1518.00}, Wage{"2025-12-01", 1518.00}}) {
    for (int company = 1; company <= 3; ++company) {
      const auto rows =
          Db().Rows(kvrSQL::SQLValorEvento(),
                    {{":pCompet", wage.compet}, {":pCodigoEmpresa", std::to_string(company)}});
      // Stops the test before rows[0] is read from an empty result.
      ASSERT_EQ(rows.size(), 1u) << wage.compet << " company " << company;
      // The amount is in the second column of the statement.
      EXPECT_DOUBLE_EQ(std::stod(rows[0][1]), wage.value) << wage.compet;
    }
  }
}

// A statement that returns nothing would leave its part of the report empty without any error, so
// each is run under both criteria.
TEST_F(DemoDatabaseTest, EveryIndicatorStatementFindsDataIn2025) {
  for (int criterio : {kCriterioCorrigido, kCriterioOriginal}) {
    for (const auto& statement : ReportStatements(criterio)) {
      // The statements of a moment: the first day's headcount at the first moment of
      // January, the others at its last moment.
      PayrollSqlite::Parameters parameters;
      // Statements that do not mention the parameter run without any.
      if (statement.sql.find(":pData") != std::string::npos) {
        parameters[":pData"] =
            statement.name == "FSQLFUNCPRIM" ? "2025-01-01" : "2025-01-31 23:59:59.999";
      }
      EXPECT_FALSE(Db().Rows(statement.sql, parameters).empty())
          << statement.name << ", criterion " << criterio;
    }
  }
}

// Reads the codes through the report's own statement, so the check also covers the column the
// report takes them from.
TEST_F(DemoDatabaseTest, HeadcountHasBothSexesAndUnknownCodes) {
  // The headcount at the close of 2025 by sex and birth date.
  std::set<std::string> codes;
  // The set keeps one of each code, however many groups of birth dates repeat it.
  for (const auto& row : Run2025("FSQLSEXO", {{":pData", "2025-12-31 23:59:59.999"}}))
    codes.insert(row[1]);
  EXPECT_TRUE(codes.count("1")) << "male";
  EXPECT_TRUE(codes.count("2")) << "female";
  // With 1 and 2 both present, a third distinct code has to be one that is neither.
  EXPECT_GE(codes.size(), 3u) << "no unknown sex code";
}

// The ends of the range come from a direct query, the missing birth dates from the report's
// statement at the close of 2025.
TEST_F(DemoDatabaseTest, AgesSpreadFromYoungApprenticesToSeventyAndOverAndSomeUnknown) {
  // Takes the contracts in force at some time in 2025: admitted by its last day and not dismissed
  // before its first. Days divided by 365.25 give an age that may be off by about a day, near
  // enough for these limits.
  const auto ages = Db().Rows(
      "SELECT min(age), max(age) FROM (SELECT (julianday('2025-12-31') - "
      "julianday(DataNasc)) / 365.25 age FROM Funcionario f WHERE DataNasc IS NOT NULL "
      "AND (DataDem IS NULL OR DataDem >= '2025-01-01') AND DataAdm <= '2025-12-31')");
  // An aggregate without GROUP BY returns one row even when no contract matches.
  ASSERT_EQ(ages.size(), 1u);
  EXPECT_LT(std::stod(ages[0][0]), 18.0);
  EXPECT_GE(std::stod(ages[0][1]), 70.0);

  // A few legacy records without a birth date fall in no age band.
  int withoutBirth = 0;
  // Adds one for each row whose birth date is NULL, which PayrollSqlite gives as that word. The
  // rows are groups, so this tells whether such contracts exist and not how many.
  for (const auto& row : Run2025("FSQLIdade", {{":pData", "2025-12-31 23:59:59.999"}}))
    withoutBirth += row[2] == "NULL";
  EXPECT_GT(withoutBirth, 0);
}

// Values are needed inside the bands and in the gaps between whole multiples of the wage, because
// a salary in a gap takes another path than one on a limit.
TEST_F(DemoDatabaseTest, SalariesSpreadOverTheBandsAndBetweenThem) {
  const auto rows = Run2025("FSQLFaixaSalarial");
  // The next query takes its parameters from the first row.
  ASSERT_FALSE(rows.empty());
  // The wage of the first row's company and competence serves as divisor for all rows. This holds
  // because the wage is the same for the three companies and, as the wage test shows, 1518.00 in
  // both January and December 2025.
  const auto wage = Db().Rows(kvrSQL::SQLValorEvento(),
                              {{":pCompet", rows[0][1]}, {":pCodigoEmpresa", rows[0][0]}});
  ASSERT_EQ(wage.size(), 1u);
  const double minimum = std::stod(wage[0][1]);
  // The counters overlap: with a wage of 1518.00, a salary of 30360.00 has the ratio 20 and counts
  // under both ten and twenty, while 2277.00 has 1.5 and counts as fractional.
  int below = 0, one = 0, fractional = 0, ten = 0, twenty = 0;
  for (const auto& row : rows) {
    const double ratio = std::stod(row[3]) / minimum;
    below += ratio < 1;
    // An exact comparison works because a value divided by an equal one is exactly 1.
    one += ratio == 1;
    fractional += ratio > 1 && ratio != std::floor(ratio);
    ten += ratio >= 10;
    twenty += ratio >= 20;
  }
  EXPECT_GT(below, 0) << "apprentices and part months under one minimum wage";
  EXPECT_GT(one, 0) << "exactly the minimum wage";
  EXPECT_GT(fractional, 0);
  EXPECT_GT(ten, 0);
  EXPECT_GT(twenty, 0);
}

// Sorts each row into a cost line by its event, structure and procedure, then compares the lines
// found with the full list.
TEST_F(DemoDatabaseTest, CostsFillAllTenLines) {
  std::set<std::string> lines;
  for (const auto& row : Run2025("FSQLEventoCustos")) {
    const int event = std::stoi(row[2]);
    const std::string& structure = row[3];
    const int procedure = std::stoi(row[4]);
    // The blocks below run in sequence and a later match replaces an earlier one, so their order
    // decides: an event 5021 with procedure 18 ends as "Salário Família" and not as "Proventos".
    std::string line;
    if (event == 5021)
      line = "Proventos";
    else if (event == 5022)
      line = "Vantagens";
    else if (event == 5023)
      line = "Descontos";
    else if (event == 5020)
      line = "Líquidos";
    if (procedure == 18)
      line = "Salário Família";
    // Accepts 98.02.01 to 98.02.06 and, in the other branch, 98.03.01 to 98.03.06. The length is
    // tested first, so the single characters can be read; 98.02.07 and 98.02.16 match neither.
    if (structure.size() == 8 && structure.compare(0, 6, "98.02.") == 0 && structure[6] == '0' &&
        structure[7] >= '1' && structure[7] <= '6')
      line = "INSS";
    else if (structure.size() == 8 && structure.compare(0, 6, "98.03.") == 0 &&
             structure[6] == '0' && structure[7] >= '1' && structure[7] <= '6')
      line = "IRRF";
    // Stands after the structures, so the procedure wins when both match.
    if (procedure == 82)
      line = "FGTS";
    if (procedure == 83)
      line = "PIS";
    // Reached without a line when no rule matched. The blank at the end belongs to the label and
    // appears in the expected set too.
    if (line.empty())
      line = "Outros ";
    lines.insert(line);
  }
  // Equality of the sets fails for a missing line and also for an unexpected one.
  EXPECT_EQ(lines,
            (std::set<std::string>{"Descontos", "FGTS", "INSS", "IRRF", "Líquidos", "Outros ",
                                   "PIS", "Proventos", "Salário Família", "Vantagens"}));
}

// Each kind of holiday, leave and contract that the report treats in its own way must occur, or
// its branch would run without data.
TEST_F(DemoDatabaseTest, HolidaysAndLeavesOfEveryKindIn2025) {
  struct Feature {
    std::string what;
    // A query whose result is above zero when the feature is present.
    std::string count;
  };
  // Where one occurrence is not enough, the query subtracts: less 3 asks for at least four
  // different situations, and less 2 for partners in all three companies. The HAVING of the
  // holiday totals leaves a result only when both structures occur. LIKE '2025-%' picks the year
  // because the dates are ISO text.
  const std::vector<Feature> features = {
      {"individual holidays",
       "SELECT count(*) FROM ReciboFerias WHERE TipoRecibo = 1 AND "
       "DataInicialFerias LIKE '2025-%'"},
      {"collective holidays",
       "SELECT count(*) FROM ReciboFerias WHERE TipoRecibo = 2 AND "
       "DataInicialFerias LIKE '2025-%'"},
      {"cancelled receipts", "SELECT count(*) FROM ReciboFerias WHERE TipoRecibo = 3"},
      {"holiday totals of structures 97.07.01 and 97.07.02",
       "SELECT count(DISTINCT e.CodigoEstrut) FROM FeriasEvento fe JOIN Evento e USING "
       "(CodigoEvento) WHERE e.CodigoEstrut IN ('97.07.01', '97.07.02') AND "
       "fe.DataInicialFerias LIKE '2025-%' HAVING count(DISTINCT e.CodigoEstrut) = 2"},
      {"leaves open at the end of 2025 without an end date",
       "SELECT count(*) FROM Afastamento WHERE DataAfast <= '2025-12-31' AND DataTermino IS "
       "NULL"},
      {"leaves going on after 2025 with a planned end",
       "SELECT count(*) FROM Afastamento WHERE DataAfast <= '2025-12-31' AND DataTermino > "
       "'2025-12-31'"},
      {"leaves closed within 2025",
       "SELECT count(*) FROM Afastamento WHERE DataTermino BETWEEN '2025-01-01' AND "
       "'2025-12-31'"},
      {"informative situations of TipoSit '99'",
       "SELECT count(*) FROM Afastamento a JOIN Situacao s USING (CodigoSit) WHERE s.TipoSit = "
       "'99'"},
      {"several leave situations", "SELECT count(DISTINCT CodigoSit) - 3 FROM Afastamento"},
      {"partners (pró-labore, procedure 4) in every company",
       "SELECT count(DISTINCT ce.CodigoEmpresa) - 2 FROM CalculoEvento ce JOIN Evento e USING "
       "(CodigoEvento) WHERE e.CodigoProced = 4"},
      {"contract types outside CAGED",
       "SELECT count(*) FROM Funcionario f JOIN TipoContrato t USING (CodigoTipoContr) WHERE "
       "t.ConstaCaged <> 1"},
  };
  // Checks every feature even after one fails, so a single run lists all that are absent.
  for (const Feature& feature : features)
    EXPECT_GT(Db().Number(feature.count), 0) << feature.what;
}

}  // namespace
}  // namespace nrwtest
