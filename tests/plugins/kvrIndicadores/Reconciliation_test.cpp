// The corrected figures reconcile with the payroll they come from. On the default demo
// database, for 2025 at grouping levels 1 to 3, the work tables that a run prints are
// compared with counts written here, in SQL of their own (window functions, not the
// report's subqueries):
//   - the day headcounts (types 1 and 4) per group and month against the contracts in
//     force at the first and at the last moment of the month;
//   - every month's sex rows and age rows (the no-band row included) against one headcount;
//   - the dismissals (type 3) per month against the dismissal dates.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/PayrollSqlite.h"
#include "nrw/DateTime.h"
#include "payroll/DemoDatabase.h"
#include "plugins/kvrIndicadores/TestPeer.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace {

using Peer = TkvrIndicadoresTestPeer;

// A group key as text ("1", "1/2", "1/2/01.03") and a month 1..12.
using Chave = std::pair<std::string, int>;
using Contagens = std::map<Chave, long long>;

constexpr std::array<const char*, 12> kMeses = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                                "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

std::string GrupoSql(int quebra, const char* local) {
  switch (quebra) {
    case 1:
      return fmt::format("{0}.CodigoEmpresa", local);
    case 2:
      return fmt::format("{0}.CodigoEmpresa || '/' || {0}.CodigoEstab", local);
    default:
      return fmt::format("{0}.CodigoEmpresa || '/' || {0}.CodigoEstab || '/' || {0}.ClassifOrgan",
                         local);
  }
}

std::string Grupo(nrw::TnClientDataSet& tabela, int quebra) {
  std::string grupo = std::to_string(tabela.FieldByName("CodigoEmpresa").AsInteger());
  if (quebra >= 2)
    grupo += "/" + std::to_string(tabela.FieldByName("CodigoEstab").AsInteger());
  if (quebra >= 3)
    grupo += "/" + tabela.FieldByName("ClassifOrgan").AsString();
  return grupo;
}

// Month values of the rows of `tabela` (of type `tipo`, when given), summed per group.
Contagens Somas(nrw::TnClientDataSet& tabela, int quebra, int tipo = 0) {
  Contagens somas;
  for (tabela.First(); !tabela.Eof(); tabela.Next()) {
    if (tipo != 0 && tabela.FieldByName("Tipo").AsInteger() != tipo)
      continue;
    for (int m = 1; m <= 12; ++m) {
      const nrw::TnField campo = tabela.FieldByName(kMeses[m - 1]);
      if (!campo.IsNull() && campo.AsHundredths() != 0) {
        EXPECT_EQ(campo.AsHundredths() % 100, 0) << "a count with a fraction";
        somas[{Grupo(tabela, quebra), m}] += campo.AsHundredths() / 100;
      }
    }
  }
  return somas;
}

// Company totals of per-group counts.
Contagens PorEmpresa(const Contagens& porGrupo) {
  Contagens total;
  for (const auto& [chave, n] : porGrupo)
    total[{chave.first.substr(0, chave.first.find('/')), chave.second}] += n;
  return total;
}

class Reconciliation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture_ = new nrwtest::FixtureDatabase(false);
    payroll::DemoOptions options;
    options.path = fixture_->Path();
    options.force = true;
    payroll::GenerateDemoDatabase(options);
    sql_ = new nrwtest::PayrollSqlite(fixture_->Path());
  }
  static void TearDownTestSuite() {
    delete sql_;
    delete fixture_;
  }

  // Counts by the independent query `sql`, whose rows are (group, month, count); :ini and
  // :fim are the first and last day of each month of 2025.
  static Contagens PorMes(const std::string& sql) {
    Contagens contagens;
    for (int m = 1; m <= 12; ++m) {
      const nrw::TDateTime inicio = nrw::EncodeDate(2025, m, 1);
      const std::map<std::string, std::string> datas = {
          {":ini", nrw::FormatIsoDate(inicio)},
          {":fim", nrw::FormatIsoDate(nrw::DateOf(nrw::EndOfTheMonth(inicio)))}};
      for (const auto& row : sql_->Rows(sql, datas))
        contagens[{row[0], m}] += std::stoll(row[1]);
    }
    return contagens;
  }

  // The statements of a corrected run of 2025 at `quebra`, on the demo database.
  void Preparar(int quebra) {
    connection_ = nrw::OpenSqlite(fixture_->Path());
    nrw::SetDefaultConnection(connection_.get());
    Peer::FQuebra(relatorio_) = quebra;
    Peer::FCriterio(relatorio_) = kCriterioCorrigido;
    Peer::ADataInicial(relatorio_) = nrw::EncodeDate(2025, 1, 1);
    Peer::ADataFinal(relatorio_) = nrw::EndOfTheMonth(nrw::EncodeDate(2025, 12, 1));
    relatorio_.MontarSQLs("", "", "", Peer::ADataInicial(relatorio_), Peer::ADataFinal(relatorio_));
    relatorio_.CriarTabela(Peer::cdsPrincipal(relatorio_), ";Tipo", 1);
    Peer::cdsPrincipal(relatorio_)->CreateDataSet();
    host_->GetParams().SetValues("pDataEmissao", "15/01/2026");
  }

  void TearDown() override {
    nrw::SetDefaultConnection(nullptr);
    connection_.reset();
  }

  static inline nrwtest::FixtureDatabase* fixture_ = nullptr;
  static inline nrwtest::PayrollSqlite* sql_ = nullptr;
  std::unique_ptr<nrw::TnrwReport> host_ = nrwtest::MakeReport();
  TkvrIndicadores relatorio_{*host_};
  std::unique_ptr<nrw::Connection> connection_;
};

class ReconciliationLevel : public Reconciliation, public ::testing::WithParamInterface<int> {};

// Contracts of a CAGED contract type admitted by `dia` whose dismissal date, if any, passes
// `demitidoDepois`, placed by their latest location row of any kind dated on or before `dia`.
std::string EmVigor(int quebra, const char* dia, const char* demitidoDepois) {
  return fmt::format(
      "WITH local AS ("
      "  SELECT l.*, row_number() OVER (PARTITION BY l.CodigoEmpresa, l.CodigoFuncContr"
      "                                 ORDER BY l.DataTransf DESC) AS ordem"
      "  FROM FuncLocal l WHERE l.DataTransf <= {1})"
      " SELECT {0}, count(*) FROM Funcionario f"
      " JOIN TipoContrato t ON t.CodigoTipoContr = f.CodigoTipoContr AND t.ConstaCaged = 1"
      " JOIN local ON local.CodigoEmpresa = f.CodigoEmpresa"
      "  AND local.CodigoFuncContr = f.CodigoFuncContr AND local.ordem = 1"
      " WHERE f.DataAdm <= {1} AND (f.DataDem IS NULL OR f.DataDem {2})"
      " GROUP BY 1",
      GrupoSql(quebra, "local"), dia, demitidoDepois);
}

TEST_P(ReconciliationLevel, DayHeadcountsAreTheContractsInForce) {
  const int quebra = GetParam();
  Preparar(quebra);
  relatorio_.ProcessarIndicador(1);
  relatorio_.ProcessarIndicador(4);
  nrw::TnClientDataSet& principal = *Peer::cdsPrincipal(relatorio_);

  const Contagens primeiroDia = PorMes(EmVigor(quebra, ":ini", ">= :ini"));
  const Contagens ultimoDia = PorMes(EmVigor(quebra, ":fim", "> :fim"));
  ASSERT_FALSE(primeiroDia.empty());
  EXPECT_EQ(Somas(principal, quebra, 1), primeiroDia);
  EXPECT_EQ(Somas(principal, quebra, 4), ultimoDia);
}

TEST_P(ReconciliationLevel, SexRowsAndAgeRowsAddUpToOneHeadcount) {
  const int quebra = GetParam();
  Preparar(quebra);
  relatorio_.ProcessarSexo(5);
  relatorio_.ProcessarFaixas(Peer::cdsFaixasid(relatorio_), 6);

  // The employees calculated in the month's competences, not dismissed before the period,
  // each once, placed by the location row of those calculations when it is the employee's
  // latest one dated before the end of the period.
  const std::string calculados = fmt::format(
      "WITH ultimo AS ("
      "  SELECT CodigoEmpresa, CodigoFuncContr, max(DataTransf) AS DataTransf FROM FuncLocal"
      "  WHERE DataTransf < '2025-12-31' GROUP BY 1, 2)"
      " SELECT {0}, count(DISTINCT f.CodigoFuncContr) FROM Funcionario f"
      " JOIN ultimo u ON u.CodigoEmpresa = f.CodigoEmpresa AND u.CodigoFuncContr = "
      "f.CodigoFuncContr"
      " JOIN FuncLocal l ON l.CodigoEmpresa = u.CodigoEmpresa"
      "  AND l.CodigoFuncContr = u.CodigoFuncContr AND l.DataTransf = u.DataTransf"
      " JOIN FuncPerCalculo fpc ON fpc.CodigoEmpresa = f.CodigoEmpresa"
      "  AND fpc.CodigoFuncContr = f.CodigoFuncContr AND fpc.DataLocal = l.DataTransf"
      " JOIN PeriodoCalculo pc ON pc.CodigoEmpresa = fpc.CodigoEmpresa"
      "  AND pc.CodigoPerCalculo = fpc.CodigoPerCalculo"
      " WHERE pc.Compet BETWEEN :ini AND :fim"
      "  AND (f.DataDem IS NULL OR f.DataDem >= '2025-01-01')"
      " GROUP BY 1",
      GrupoSql(quebra, "l"));
  const Contagens esperado = PorMes(calculados);
  ASSERT_FALSE(esperado.empty());
  EXPECT_EQ(Somas(*Peer::cdsSexo(relatorio_), quebra), esperado);
  EXPECT_EQ(Somas(*Peer::cdsFaixasid(relatorio_), quebra), esperado);
}

TEST_P(ReconciliationLevel, DismissalsAreTheDismissalDatesOfTheMonth) {
  const int quebra = GetParam();
  Preparar(quebra);
  relatorio_.ProcessarIndicador(3);
  const Contagens esperado = PorMes(
      "SELECT CodigoEmpresa, count(*) FROM Funcionario WHERE DataDem BETWEEN :ini AND :fim "
      "GROUP BY 1");
  ASSERT_FALSE(esperado.empty());
  EXPECT_EQ(PorEmpresa(Somas(*Peer::cdsPrincipal(relatorio_), quebra, 3)), esperado);
}

INSTANTIATE_TEST_SUITE_P(Levels, ReconciliationLevel, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
