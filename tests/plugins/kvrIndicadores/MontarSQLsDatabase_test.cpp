// The statement texts of MontarSQLs against the payroll schema, under both criteria: every
// statement runs at every level, with and without filters and period, and returns the
// grouping columns and the columns its aggregator reads; a few results are checked on a tiny
// payroll; and filter texts that try to break out of their condition select no more than
// literal values would.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "plugins/kvrIndicadores/StatementFields.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace {

using nrwtest::BuildStatements;
using nrwtest::kStatementFields;
using nrwtest::kStatementFieldsCorrigido;
using nrwtest::QueryInputs;
using nrwtest::StatementField;
using Peer = TkvrIndicadoresTestPeer;

// Two companies; company 1 has two establishments and three units. Every statement finds
// rows in 2025; some rows lie outside the period (a 2024 competence, a closed leave, a
// holiday receipt of kind 3, an excluded structure code, a contract type outside CAGED).
constexpr const char* kPayroll = R"sql(
INSERT INTO Empresa VALUES (1, 'Alfa Ltda'), (2, 'Beta SA');
INSERT INTO ESTAB VALUES (1, 1, 'Matriz'), (1, 2, 'Filial Norte'), (2, 1, 'Matriz Beta');
INSERT INTO Organograma VALUES
  (1, 1, '01', 'Administração'), (1, 1, '01.02', 'Contabilidade'), (1, 2, '02', 'Vendas'),
  (2, 1, '01', 'Diretoria');
INSERT INTO TipoContrato VALUES (1, 'CLT', 1), (2, 'Estágio', 0);
INSERT INTO Funcionario VALUES
  (1, 10, 'Ana',   2, '1990-05-01', '2025-03-10', NULL,         1),
  (1, 11, 'Bruno', 1, '1985-01-01', '2020-01-01', '2025-06-15', 1),
  (1, 12, 'Caio',  1, '2000-02-02', '2025-02-01', '2025-08-20', 1),
  (1, 13, 'Eva',   2, '2003-03-03', '2025-04-01', NULL,         2),
  (2, 20, 'Dora',  2, '1970-07-07', '2019-02-01', NULL,         1);
INSERT INTO FuncLocal VALUES
  (1, 10, '2025-03-10', 1, 2, '02'),
  (1, 11, '2020-01-01', 1, 1, '01.02'),
  (1, 11, '2025-05-01', 1, 1, '01'),
  (1, 12, '2025-02-01', 1, 1, '01'),
  (1, 13, '2025-04-01', 1, 1, '01'),
  (2, 20, '2019-02-01', 1, 1, '01');
INSERT INTO PeriodoCalculo VALUES
  (1, 1, '2025-03-01', 'Março 2025'), (1, 2, '2025-04-01', 'Abril 2025'),
  (1, 3, '2024-12-01', 'Dezembro 2024'), (2, 1, '2025-03-01', 'Março 2025');
INSERT INTO FuncPerCalculo VALUES
  (1, 1, 10, '2025-03-10'), (1, 1, 11, '2020-01-01'), (1, 2, 10, '2025-03-10'),
  (1, 2, 11, '2025-05-01'), (1, 3, 11, '2020-01-01'), (2, 1, 20, '2019-02-01');
INSERT INTO Evento VALUES
  (5002, 'Salário', '01.01.01.01', 1), (5100, 'Faltas', '02.05.01.01', 1),
  (5200, 'Horas extras 50%', '01.01.08.01', 1), (5300, 'Pró-labore', '01.03.01.01', 4),
  (5400, 'Férias', '03.01.01.01', 1), (5500, 'Abono pecuniário', '97.07.01', 1);
INSERT INTO CalculoEvento VALUES
  (1, 1, 10, 5002, 220, 3000.00), (1, 1, 11, 5002, 220, 2000.00), (1, 1, 11, 5100, 8, 90.91),
  (1, 1, 10, 5200, 10, 204.55), (1, 2, 10, 5002, 220, 3000.00), (1, 2, 11, 5002, 220, 2100.00),
  (1, 3, 11, 5002, 220, 1900.00), (2, 1, 20, 5300, 0, 10000.00);
INSERT INTO ReciboFerias VALUES
  (1, 11, '2024-01-01', '2025-07-01', 1), (1, 11, '2024-01-01', '2025-07-20', 3);
INSERT INTO FeriasEvento VALUES
  (1, 11, '2024-01-01', '2025-07-01', 5400, 2500.00),
  (1, 11, '2024-01-01', '2025-07-01', 5500, 100.00),
  (1, 11, '2024-01-01', '2025-07-20', 5400, 999.00);
INSERT INTO Situacao VALUES (10, 'Doença', '10'), (99, 'Rescisão', '99');
INSERT INTO Afastamento VALUES
  (1, 10, '2025-11-01', 10, NULL), (1, 12, '2025-08-01', 99, NULL),
  (2, 20, '2025-06-01', 10, '2025-06-30');
)sql";

// The columns each aggregator reads, after the grouping columns.
const std::map<std::string, std::vector<std::string>> kReadColumns{
    {"FSQLQuebra", {"NomeEmpresa"}},
    {"FSQLADM", {"DataAdm", "Valor"}},
    {"FSQLDEM", {"DataDem", "Valor"}},
    {"FSQLFUNCPRIM", {"DataAdm", "Valor"}},
    {"FSQLFUNULT", {"DataAdm", "Valor"}},
    {"FSQLSEXO", {"Sexo", "Compet", "Valor"}},
    {"FSQLIdade", {"DataAdm", "DataNasc", "Compet"}},
    {"FSQLSalarios", {"Compet", "Funcs", "Valor"}},
    {"FSQLFerias", {"DataInicialFerias", "Valor", "CountFunc"}},
    {"FSQLAfastamento", {"DataAfast", "CountFunc"}},
    {"FSQLFaixaSalarial", {"Compet", "Valor"}},
    {"FSQLHoraFaltas", {"Compet", "Horas", "Valor"}},
    {"FSQLHoraExtras", {"Compet", "Horas", "Valor"}},
    {"FSQLEventoCustos", {"Compet", "CodigoEvento", "CodigoEstrut", "CodigoProced", "Valor"}},
    {"FSQLSocios", {"Compet", "Funcs", "Valor"}},
};

// Where the corrected figures read other columns. Their headcount statement serves types 1,
// 4, 5 and 6; the transfers also read EntreFiliais at level 3.
const std::map<std::string, std::vector<std::string>> kReadColumnsCorrigido{
    {"FSQLFUNCPRIM", {"Sexo", "DataNasc", "Valor"}},
    {"FSQLFUNULT", {"Sexo", "DataNasc", "Valor"}},
    {"FSQLSEXO", {"Sexo", "DataNasc", "Valor"}},
    {"FSQLIdade", {"Sexo", "DataNasc", "Valor"}},
    {"FSQLAfastamento", {"TipoSit", "CountFunc"}},
    {"FSQLTransfRecebidas", {"DataTransf", "Valor"}},
    {"FSQLTransfCedidas", {"DataTransf", "Valor"}},
};

// The corrected figures' statements of every company, without the grouping columns: the
// minimum wages and the months with a payroll, and the columns they read.
const std::map<std::string, std::vector<std::string>> kOfEveryCompany{
    {"FSQLSalarioMinimo", {"CodigoEmpresa", "Compet", "ValorEvento"}},
    {"FSQLMesesComFolha", {"CodigoEmpresa", "Compet"}},
};

// Every statement of a criterion, the corrected figures' own included.
std::vector<StatementField> FieldsOf(int criterio) {
  std::vector<StatementField> fields(kStatementFields.begin(), kStatementFields.end());
  if (criterio == kCriterioCorrigido)
    fields.insert(fields.end(), kStatementFieldsCorrigido.begin(), kStatementFieldsCorrigido.end());
  return fields;
}

using Rows = std::vector<std::vector<std::string>>;

class MontarSQLsDatabaseTest : public testing::Test {
 protected:
  void SetUp() override {
    db_.Exec(kPayroll);
    db_.Open();
  }

  // Runs one statement as its aggregator does: the original day headcounts with pData bound
  // to the first moment of the initial date's month, the corrected statements of a month's
  // close to the close of the final date's month, the others without parameters.
  nrw::TnQueryPtr Execute(const StatementField& f, const QueryInputs& in) {
    const std::string name = f.name;
    const std::string& sql = f.field(report_);
    if (in.criterio == kCriterioCorrigido && !nrw::ParameterNames(sql).empty()) {
      return nrw::ExecutarSQL(sql, {nrw::Variant::FromDateTime(nrw::EndOfTheMonth(in.dataFinal))},
                              true, true);
    }
    if (name == "FSQLFUNCPRIM" || name == "FSQLFUNULT") {
      const nrw::TDateTime pData = name == "FSQLFUNCPRIM" ? nrw::StartOfTheMonth(in.dataInicial)
                                                          : nrw::EndOfTheMonth(in.dataInicial);
      return nrw::ExecutarSQL(sql, {nrw::Variant::FromDateTime(pData)}, true, true);
    }
    if (name == "FSQLQuebra")
      return nrw::ExecutarSQL(sql, true, true);
    if (name == "FSQLSEXO" || name == "FSQLEventoCustos")
      return nrw::ExecutarSQL(sql, false, true);
    return nrw::ExecutarSQL(sql, true, false);
  }

  // Every column of every row as text.
  Rows ReadAll(const StatementField& f, const QueryInputs& in) {
    nrw::TnQueryPtr q = Execute(f, in);
    Rows rows;
    for (; !q->Eof(); q->Next()) {
      std::vector<std::string> row;
      for (int i = 0; i < q->FieldCount(); ++i)
        row.push_back(q->AsString(i));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  StatementField Field(const std::string& name) {
    for (const StatementField& f : FieldsOf(kCriterioCorrigido)) {
      if (name == f.name)
        return f;
    }
    throw std::logic_error("no statement field " + name);
  }

  void HostileFilterTexts(int criterio);

  nrwtest::FixtureDatabase db_;
  std::unique_ptr<nrw::TnrwReport> host_ = nrwtest::MakeReport();
  TkvrIndicadores report_{*host_};
};

TEST_F(MontarSQLsDatabaseTest, EveryStatementRunsAtEveryLevelWithItsColumns) {
  const char* const keys[] = {"CodigoEmpresa", "CodigoEstab", "ClassifOrgan"};
  struct Filters {
    const char *empresa, *estab, *organ;
  };
  const Filters filters[] = {{"", "", ""}, {"1", "1-2", "01*"}, {"1;2", "1", "01.02;02"}};
  for (int criterio : {kCriterioOriginal, kCriterioCorrigido}) {
    for (int level = 1; level <= 3; ++level) {
      for (const Filters& fl : filters) {
        for (nrw::TDateTime inicial : {nrwtest::PeriodStart(), 0.0}) {
          const QueryInputs in{level,   fl.empresa,           fl.estab, fl.organ,
                               inicial, nrwtest::PeriodEnd(), criterio};
          BuildStatements(report_, in);
          for (const auto& f : FieldsOf(criterio)) {
            SCOPED_TRACE(std::string(f.name) + " criterion " + std::to_string(criterio) +
                         " level " + std::to_string(level) + " filters '" + fl.empresa + "' '" +
                         fl.estab + "' '" + fl.organ + "' initial " + std::to_string(inicial) +
                         ": " + f.field(report_));
            const std::string name = f.name;
            const bool transferencia = name.starts_with("FSQLTransf");
            // The transfers have no statement at level 1, where a contract keeps its company.
            if (transferencia && level == 1) {
              EXPECT_TRUE(f.field(report_).empty());
              continue;
            }
            nrw::TnQueryPtr q;
            ASSERT_NO_THROW(q = Execute(f, in));
            const auto everyCompany = kOfEveryCompany.find(name);
            const bool grouped = everyCompany == kOfEveryCompany.end();
            if (grouped) {
              // The grouping columns of the level come first, those of finer levels not at
              // all.
              for (int k = 0; k < 3; ++k)
                EXPECT_EQ(q->FindField(keys[k]), k < level ? k : -1) << keys[k];
            }
            const auto corrigido = kReadColumnsCorrigido.find(name);
            std::vector<std::string> columns =
                !grouped ? everyCompany->second
                : criterio == kCriterioCorrigido && corrigido != kReadColumnsCorrigido.end()
                    ? corrigido->second
                    : kReadColumns.at(name);
            if (transferencia && level == 3)
              columns.emplace_back("EntreFiliais");
            for (const std::string& column : columns)
              EXPECT_GE(q->FindField(column), grouped ? level : 0) << column;
            int rows = 0;
            for (; !q->Eof(); q->Next())
              ++rows;
            // Without filters the tiny payroll has rows for every statement, but for the
            // corrected figures' moves (it has none) and minimum wages (none either).
            if (fl.empresa[0] == '\0' && !transferencia && name != "FSQLSalarioMinimo") {
              EXPECT_GT(rows, 0);
            }
          }
        }
      }
    }
  }
}

TEST_F(MontarSQLsDatabaseTest, AdmissionsCountInTheUnitTheAdmissionPlacedThem) {
  const QueryInputs in{2, "", "", "", nrwtest::PeriodStart(), nrwtest::PeriodEnd()};
  BuildStatements(report_, in);
  nrw::TnQueryPtr q = Execute(Field("FSQLADM"), in);
  std::vector<std::tuple<int64_t, int64_t, std::string, int64_t>> rows;
  for (; !q->Eof(); q->Next()) {
    rows.emplace_back(q->AsInteger(q->FieldIndex("CodigoEmpresa")),
                      q->AsInteger(q->FieldIndex("CodigoEstab")),
                      nrw::FormatIsoDate(q->AsDateTime(q->FieldIndex("DataAdm"))),
                      q->AsInteger(q->FieldIndex("Valor")));
  }
  using Row = std::tuple<int64_t, int64_t, std::string, int64_t>;
  EXPECT_EQ(rows, (std::vector<Row>{
                      {1, 1, "2025-02-01", 1}, {1, 1, "2025-04-01", 1}, {1, 2, "2025-03-10", 1}}));
}

// Event 5002 summed per competence; the period keeps out the 2024 competence, which the
// statement without initial date covers; an establishment filter at level 1 keeps only
// that establishment's employees while the grouping list still names every company.
TEST_F(MontarSQLsDatabaseTest, SalariesSumEvent5002PerCompetence) {
  using Row = std::tuple<int64_t, std::string, int64_t, double>;
  auto salaries = [&](const QueryInputs& in) {
    BuildStatements(report_, in);
    nrw::TnQueryPtr q = Execute(Field("FSQLSalarios"), in);
    std::vector<Row> rows;
    for (; !q->Eof(); q->Next()) {
      rows.emplace_back(q->AsInteger(q->FieldIndex("CodigoEmpresa")),
                        nrw::FormatIsoDate(q->AsDateTime(q->FieldIndex("Compet"))),
                        q->AsInteger(q->FieldIndex("Funcs")), q->AsFloat(q->FieldIndex("Valor")));
    }
    return rows;
  };
  const nrw::TDateTime ini = nrwtest::PeriodStart(), fim = nrwtest::PeriodEnd();
  EXPECT_EQ(salaries({1, "", "", "", ini, fim}),
            (std::vector<Row>{{1, "2025-03-01", 2, 5000.0}, {1, "2025-04-01", 2, 5100.0}}));
  EXPECT_EQ(salaries({1, "", "", "", 0, fim}), (std::vector<Row>{{1, "2024-12-01", 1, 1900.0},
                                                                 {1, "2025-03-01", 2, 5000.0},
                                                                 {1, "2025-04-01", 2, 5100.0}}));
  EXPECT_EQ(salaries({1, "", "2", "", ini, fim}),
            (std::vector<Row>{{1, "2025-03-01", 1, 3000.0}, {1, "2025-04-01", 1, 3000.0}}));
  EXPECT_EQ(ReadAll(Field("FSQLQuebra"), {}).size(), 2u);
}

TEST_F(MontarSQLsDatabaseTest, OpenLeavesCountOnTheFinalDate) {
  const QueryInputs in{1, "", "", "", nrwtest::PeriodStart(), nrwtest::PeriodEnd()};
  BuildStatements(report_, in);
  nrw::TnQueryPtr q = Execute(Field("FSQLAfastamento"), in);
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->AsInteger(q->FieldIndex("CodigoEmpresa")), 1);
  EXPECT_EQ(nrw::FormatIsoDate(q->AsDateTime(q->FieldIndex("DataAfast"))), "2025-11-01");
  EXPECT_EQ(q->AsInteger(q->FieldIndex("CountFunc")), 1);
  q->Next();
  EXPECT_TRUE(q->Eof());
}

// A unit text that tries to leave its condition is taken as literal classifications: every
// statement returns exactly what the filter of those literal values returns ("ZZ" names no
// unit, so nothing). A code text that is not made of codes is refused before any statement
// is built, without reaching the database. Other unit texts may be either.
TEST_F(MontarSQLsDatabaseTest, HostileFilterTextsSelectNoMoreThanTheirLiteralValues) {
  for (int criterio : {kCriterioOriginal, kCriterioCorrigido}) {
    SCOPED_TRACE("criterion " + std::to_string(criterio));
    HostileFilterTexts(criterio);
  }
}

void MontarSQLsDatabaseTest::HostileFilterTexts(int criterio) {
  const nrw::TDateTime ini = nrwtest::PeriodStart(), fim = nrwtest::PeriodEnd();
  struct Literal {
    const char* organ;
    const char* literalOrgan;
  };
  const Literal literals[] = {
      {"01' or '1'='1", "ZZ"},     {"' or ''='", "ZZ"},    {"01')) or ((1=1", "ZZ"},
      {"ZZ'' or ''1''=''1", "ZZ"}, {"01\\' or 1=1", "ZZ"}, {"01; ' or 'a'='a", "01"},
  };
  for (const Literal& c : literals) {
    SCOPED_TRACE(std::string("unit filter ") + c.organ);
    const QueryInputs hostile{3, "", "", c.organ, ini, fim, criterio};
    ASSERT_NO_THROW(BuildStatements(report_, hostile));
    std::map<std::string, Rows> results;
    for (const auto& f : FieldsOf(criterio))
      results[f.name] = ReadAll(f, hostile);
    const QueryInputs literal{3, "", "", c.literalOrgan, ini, fim, criterio};
    BuildStatements(report_, literal);
    for (const auto& f : FieldsOf(criterio))
      EXPECT_EQ(results[f.name], ReadAll(f, literal)) << f.name;
  }

  struct Refused {
    const char *empresa, *estab, *organ;
  };
  const Refused refused[] = {
      {"1 or 1=1", "", ""},
      {"", "1; delete from Empresa", ""},
      {"1--", "", ""},
      {"", "0 or 1=1", ""},
      {"1) or (1=1", "", ""},
      {"1'", "", ""},
      {"", "", "x') or 1=1 --"},
      {"", "", "ZZ/**/or/**/1=1"},
      {"", "", "01;' or 1=1 --"},
      {"", "", "ZZ'; delete from Empresa; --"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(std::string("filters '") + c.empresa + "' '" + c.estab + "' '" + c.organ + "'");
    const QueryInputs hostile{3, c.empresa, c.estab, c.organ, ini, fim, criterio};
    try {
      BuildStatements(report_, hostile);
      // A unit text may also be taken as literal values; a code text may not.
      ASSERT_NE(c.organ[0], '\0') << "accepted";
      for (const auto& f : FieldsOf(criterio)) {
        // The minimum wages are every company's, whatever the filters.
        if (std::string(f.name) != "FSQLSalarioMinimo") {
          EXPECT_TRUE(ReadAll(f, hostile).empty()) << f.name;
        }
      }
    } catch (const nrw::EDatabaseError& e) {
      ADD_FAILURE() << "reached the database: " << e.what();
    } catch (const nrw::Exception&) {
    }
  }
  // The payroll is untouched.
  BuildStatements(report_, {3, "", "", "", ini, fim, criterio});
  EXPECT_EQ(ReadAll(Field("FSQLQuebra"), {}).size(), 4u);
}

}  // namespace
