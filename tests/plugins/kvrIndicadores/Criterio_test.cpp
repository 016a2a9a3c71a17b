// The two criteria of the figures on small payrolls: the statements as MontarSQLs builds
// them, executed and aggregated as a run does, give the corrected figures with pCriterio 1
// and the figures of earlier versions with pCriterio 2. Each fixture holds just the rows
// that tell the two apart.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "nrw/DateTime.h"
#include "plugins/kvrIndicadores/AggregationFixture.h"
#include "plugins/kvrIndicadores/TestPeer.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace aggregationtest {
namespace {

using Linhas_t = std::vector<std::string>;

// Expected work-table lines under each criterion.
struct PorCriterio {
  Linhas_t corrigido;
  Linhas_t original;
};

class Criterio : public ::testing::Test {
 protected:
  // Company 1 with establishments 1 and 2 and the contract types 1 (counted in the day
  // headcounts) and 2 (not counted).
  Criterio() {
    db.Exec(
        "INSERT INTO Empresa VALUES (1, 'Alfa');"
        "INSERT INTO ESTAB VALUES (1, 1, 'Matriz'), (1, 2, 'Norte');"
        "INSERT INTO Organograma VALUES (1, 1, '01', 'Geral'), (1, 2, '01', 'Geral');"
        "INSERT INTO TipoContrato VALUES (1, 'CLT', 1), (2, 'Diretoria', 0);"
        "INSERT INTO Situacao VALUES (10, 'Auxílio Doença', '03');"
        "INSERT INTO Evento VALUES (1010, 'Férias', '01.03.01', 0),"
        " (1012, 'Adicional de Férias', '01.03.02', 0);");
  }

  // An employee of company 1: sex (or NULL), birth, admission, dismissal (or NULL), contract
  // type, and the first location row (kind 1) on `primeiroLocal` in establishment `estab`.
  void Funcionario(int codigo, const char* sexo, const char* nascimento, const char* admissao,
                   const char* demissao, int tipo, int estab, const char* primeiroLocal) {
    db.Exec(fmt::format(
        "INSERT INTO Funcionario VALUES (1, {0}, 'F{0}', {1}, {2}, '{3}', {4}, {5});"
        "INSERT INTO FuncLocal VALUES (1, {0}, '{6}', 1, {7}, '01');",
        codigo, sexo, Texto(nascimento), admissao, Texto(demissao), tipo, primeiroLocal, estab));
  }

  static std::string Texto(const char* valor) {
    return valor == nullptr ? "NULL" : fmt::format("'{}'", valor);
  }

  // Reads the run's parameters for `criterio` at `quebra` over the months from `inicial`
  // to `final` (as typed, "dd/mm/yyyy"), and builds its tables and statements as a run does.
  // `situacoes`: the kinds of the sick leaves (a run of the original figures empties them).
  void Montar(int criterio, int quebra, const char* inicial, const char* final,
              const char* situacoes = "01;03") {
    if (!aberto_) {
      db.Open();
      aberto_ = true;
    }
    nrw::TnpqPowerParam& params = host->GetParams();
    params.SetValues("pCriterio", std::to_string(criterio));
    params.SetValues("pQuebra", std::to_string(quebra));
    params.SetValues("pDataInicial", inicial);
    params.SetValues("pDataFinal", final);
    params.SetValues("pSituacoesAuxilio", situacoes);
    Peer::Preparar(relatorio);
  }

  // cdsPrincipal after the steps of `tipos`; with the corrected figures types 1 and 4 are the
  // headcount step's, and the transfer lines follow.
  Linhas_t Principal(const std::vector<int>& tipos) {
    for (int tipo : tipos) {
      if (Peer::FCriterio(relatorio) == kCriterioCorrigido && (tipo == 1 || tipo == 4))
        relatorio.ProcessarQuadro();
      else
        relatorio.ProcessarIndicador(tipo);
    }
    Linhas_t linhas = Linhas(*Peer::cdsPrincipal(relatorio), Peer::FQuebra(relatorio));
    std::erase_if(linhas, [&](const std::string& linha) {
      for (int tipo : tipos) {
        if (linha.find(" T" + std::to_string(tipo) + " ") != std::string::npos)
          return false;
      }
      return true;
    });
    if (Peer::cdsTransferencias(relatorio)) {
      const Linhas_t transferencias =
          Linhas(*Peer::cdsTransferencias(relatorio), Peer::FQuebra(relatorio));
      linhas.insert(linhas.end(), transferencias.begin(), transferencias.end());
    }
    return linhas;
  }

  // 1: sick leave from 10 January to 15 February. 2: sick leave from 1 February, still open;
  // its location row is dated within the period. 3: a sick leave that ends on the last day
  // of January, and maternity leave ('17') from 3 March.
  void Afastamentos() {
    db.Exec("INSERT INTO Situacao VALUES (20, 'Licença Maternidade', '17');");
    Funcionario(1, "1", "1990-01-01", "2020-01-01", nullptr, 1, 1, "2020-01-01");
    Funcionario(2, "1", "1990-01-01", "2025-01-05", nullptr, 1, 1, "2025-01-05");
    Funcionario(3, "2", "1990-01-01", "2020-01-01", nullptr, 1, 1, "2020-01-01");
    db.Exec(
        "INSERT INTO Afastamento VALUES (1, 1, '2025-01-10', 10, '2025-02-15'),"
        " (1, 2, '2025-02-01', 10, NULL), (1, 3, '2024-12-01', 10, '2025-01-31'),"
        " (1, 3, '2025-03-03', 20, NULL);");
  }

  nrwtest::FixtureDatabase db;
  std::unique_ptr<nrw::TnrwReport> host = nrwtest::MakeReport();
  TkvrIndicadores relatorio{*host};

 private:
  bool aberto_ = false;
};

TEST_F(Criterio, DayHeadcountsAndDismissals) {
  // 101 moves to establishment 2 on 10 February; 102 is admitted in January and dismissed on
  // the last day of February; 103 is dismissed on 1 January; 104's contract type is not
  // counted; 105's only location row is dated in March, long after its admission.
  Funcionario(101, "1", "1980-01-01", "2020-01-01", nullptr, 1, 1, "2020-01-01");
  db.Exec("INSERT INTO FuncLocal VALUES (1, 101, '2025-02-10', 2, 2, '01');");
  Funcionario(102, "1", "1990-01-01", "2025-01-15", "2025-02-28", 1, 1, "2025-01-15");
  Funcionario(103, "2", "1970-01-01", "2024-06-01", "2025-01-01", 1, 1, "2024-06-01");
  Funcionario(104, "2", "1970-01-01", "2019-01-01", nullptr, 2, 1, "2019-01-01");
  Funcionario(105, "2", "1985-01-01", "2024-03-01", nullptr, 1, 1, "2025-03-05");

  const struct {
    const char* oque;
    std::vector<int> tipos;
    PorCriterio esperado;
  } casos[] = {
      // A month opens as the one before it closed. At the close of December 101, 103
      // (dismissed on 1 January) and 105, placed by its first location row until it has one
      // in force, all in establishment 1; of January 101, 102 and 105; of February 101, moved,
      // and 105. The original figures find only 105, whose location row of kind 1 comes
      // after the day, placed by its admission month.
      {"first day",
       {1},
       {{"1/1 T1 Jan=300 Fev=300 Mar=100", "1/2 T1 Mar=100"}, {"1/1 T1 Mar=100"}}},
      // 102, dismissed on the last day of February, is gone at its close.
      {"last day",
       {4},
       {{"1/1 T4 Jan=300 Fev=100 Mar=100", "1/2 T4 Fev=100 Mar=100"}, {"1/1 T4 Mar=100"}}},
      // Dismissals by their month, each placed by its location on the dismissal day; the
      // original figures drop 103, admitted before the period.
      {"dismissals", {3}, {{"1/1 T3 Jan=100 Fev=100"}, {"1/1 T3 Fev=100"}}},
      // 102's admission; the corrected figures also show 101's move, out of establishment 1
      // and into 2. 105's first row moves nothing: it had no location before.
      {"admissions and transfers",
       {2},
       {{"1/1 T2 Jan=100", "1/1 T22 Fev=100", "1/2 T21 Fev=100"}, {"1/1 T2 Jan=100"}}},
  };
  for (const auto& caso : casos) {
    for (int criterio : {kCriterioCorrigido, kCriterioOriginal}) {
      SCOPED_TRACE(fmt::format("{}, criterion {}", caso.oque, criterio));
      Montar(criterio, 2, "01/01/2025", "31/03/2025");
      if (criterio == kCriterioCorrigido && caso.tipos == std::vector<int>{2}) {
        relatorio.ProcessarIndicador(21);
        relatorio.ProcessarIndicador(22);
      }
      EXPECT_EQ(Principal(caso.tipos),
                criterio == kCriterioCorrigido ? caso.esperado.corrigido : caso.esperado.original);
    }
  }
}

TEST_F(Criterio, SexRowsAndAgeBandsCountEachEmployeeOncePerMonth) {
  // January has two calculation periods (monthly and 13th salary), February one.
  db.Exec(
      "INSERT INTO PeriodoCalculo VALUES (1, 1, '2025-01-01', 'Mensal'), (1, 2, '2025-01-01', "
      "'13º'), (1, 3, '2025-02-01', 'Mensal');");
  // 1: male, 26-40, in both January periods. 2: female, 26-40, dismissed on 15 February.
  // 3 and 4: female, 18-25, sharing admission and birth dates. 5: sex 0, 41-99. 6: no sex and
  // no birth date, January only.
  Funcionario(1, "1", "1990-01-01", "2020-01-01", nullptr, 1, 1, "2020-01-01");
  Funcionario(2, "2", "1990-06-01", "2021-01-01", "2025-02-15", 1, 1, "2021-01-01");
  Funcionario(3, "2", "2000-03-01", "2024-01-01", nullptr, 1, 1, "2024-01-01");
  Funcionario(4, "2", "2000-03-01", "2024-01-01", nullptr, 1, 1, "2024-01-01");
  Funcionario(5, "0", "1960-01-01", "2010-01-01", nullptr, 1, 1, "2010-01-01");
  Funcionario(6, "NULL", nullptr, "2010-01-01", nullptr, 1, 1, "2010-01-01");
  const std::vector<std::pair<int, std::vector<int>>> periodos = {
      {1, {1, 2, 3, 4, 5, 6}}, {2, {1}}, {3, {1, 2, 3, 4, 5}}};
  for (const auto& [periodo, funcionarios] : periodos) {
    for (int f : funcionarios) {
      db.Exec(
          fmt::format("INSERT INTO FuncPerCalculo SELECT 1, {}, {}, DataTransf FROM FuncLocal "
                      "WHERE CodigoEmpresa = 1 AND CodigoFuncContr = {}",
                      periodo, f, f));
    }
  }
  host->GetParams().SetValues("pDataEmissao", "15/01/2026");

  for (int criterio : {kCriterioCorrigido, kCriterioOriginal}) {
    SCOPED_TRACE(criterio);
    Montar(criterio, 1, "01/01/2025", "28/02/2025");
    if (criterio == kCriterioCorrigido) {
      relatorio.ProcessarQuadro();
    } else {
      relatorio.ProcessarSexo(5);
      relatorio.ProcessarFaixas(Peer::cdsFaixasid(relatorio), 6);
    }
    const Linhas_t sexo = Linhas(*Peer::cdsSexo(relatorio), 1, "Sexo");
    const Linhas_t idade = Linhas(*Peer::cdsFaixasid(relatorio), 1, "Faixa");
    if (criterio == kCriterioCorrigido) {
      // The contracts in force at each close, whatever their calculations: six at the end
      // of January, five at the end of February (2 was dismissed on the 15th), each once, by
      // sex and by age at that day (5 and 6 share the row of code 0; 6 has no birth date).
      EXPECT_EQ(sexo, (Linhas_t{"1 Sexo=0 T5 Jan=200 Fev=200", "1 Sexo=1 T5 Jan=100 Fev=100",
                                "1 Sexo=2 T5 Jan=300 Fev=200"}));
      EXPECT_EQ(idade,
                (Linhas_t{"1 Faixa= T6 Jan=100 Fev=100", "1 Faixa=18-25 T6 Jan=200 Fev=200",
                          "1 Faixa=26-40 T6 Jan=200 Fev=100", "1 Faixa=41-99 T6 Jan=100 Fev=100"}));
    } else {
      // Employee 1 twice in January; 2 missing from the ages (dismissed before the final
      // date); 3 and 4 one age row; codes 0 and none share the row of code 0.
      EXPECT_EQ(sexo, (Linhas_t{"1 Sexo=0 T5 Jan=200 Fev=100", "1 Sexo=1 T5 Jan=200 Fev=100",
                                "1 Sexo=2 T5 Jan=300 Fev=300"}));
      EXPECT_EQ(idade,
                (Linhas_t{"1 Faixa= T6 Jan=100", "1 Faixa=18-25 T6 Jan=100 Fev=100",
                          "1 Faixa=26-40 T6 Jan=100 Fev=100", "1 Faixa=41-99 T6 Jan=100 Fev=100"}));
    }
  }
}

TEST_F(Criterio, HolidaysCountEmployeesAndSumTheirMoney) {
  Funcionario(1, "1", "1990-01-01", "2020-01-01", nullptr, 1, 1, "2020-01-01");
  Funcionario(2, "2", "1990-01-01", "2020-01-01", nullptr, 1, 1, "2020-01-01");
  // Two employees start their holidays on 13 January: one with two events, one with one.
  db.Exec(
      "INSERT INTO ReciboFerias VALUES (1, 1, '2024-01-01', '2025-01-13', 1),"
      " (1, 2, '2024-01-01', '2025-01-13', 1);"
      "INSERT INTO FeriasEvento VALUES (1, 1, '2024-01-01', '2025-01-13', 1010, 4000.00),"
      " (1, 1, '2024-01-01', '2025-01-13', 1012, 500.00),"
      " (1, 2, '2024-01-01', '2025-01-13', 1010, 1000.00);");
  const PorCriterio esperado = {{"1 T12 Jan=200", "1 T13 Jan=550000"},
                                {"1 T12 Jan=550000", "1 T13 Jan=300"}};
  for (int criterio : {kCriterioCorrigido, kCriterioOriginal}) {
    SCOPED_TRACE(criterio);
    Montar(criterio, 1, "01/01/2025", "31/03/2025");
    EXPECT_EQ(Principal({12, 13}),
              criterio == kCriterioCorrigido ? esperado.corrigido : esperado.original);
  }
}

TEST_F(Criterio, LeavesAreCountedOpenAtTheEndOfEachMonthByTheirKind) {
  Afastamentos();
  const struct {
    const char* codigos;  // pSituacoesAuxilio
    int criterio;
    Linhas_t esperado;
  } casos[] = {
      // Open at each close: the sick leaves of 1 (January) and 2 (February, March) are type
      // 14, the maternity leave type 15.
      {"01;03", kCriterioCorrigido, {"1 T14 Jan=100 Fev=100 Mar=100", "1 T15 Mar=100"}},
      // A payroll that numbers its situations otherwise says which kinds are sick leaves.
      {"17", kCriterioCorrigido, {"1 T14 Mar=100", "1 T15 Jan=100 Fev=100 Mar=100"}},
      // The original figures: open after the final date, placed by the start, only with a
      // location row dated within the period, the same figures on both lines.
      {"01;03", kCriterioOriginal, {"1 T14 Fev=100", "1 T15 Fev=100"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(fmt::format("{}, criterion {}", caso.codigos, caso.criterio));
    Montar(caso.criterio, 1, "01/01/2025", "31/03/2025", caso.codigos);
    EXPECT_EQ(Principal({14, 15}), caso.esperado);
  }
}

// A report definition made before the item counts the work accidents and sick leaves.
TEST_F(Criterio, ADefinitionWithoutTheSituationsItemCountsAccidentsAndSickLeaves) {
  Afastamentos();
  db.Open();
  nrw::ReportDefinition definicao = nrwtest::BundledDefinition();
  std::erase_if(definicao.parameters,
                [](const nrw::ParamDef& p) { return p.name == "pSituacoesAuxilio"; });
  nrw::TnrwReport antigo(std::move(definicao));
  TkvrIndicadores relatorioAntigo(antigo);
  nrw::TnpqPowerParam& params = antigo.GetParams();
  params.SetValues("pQuebra", "1");
  params.SetValues("pDataInicial", "01/01/2025");
  params.SetValues("pDataFinal", "31/03/2025");
  Peer::Preparar(relatorioAntigo);
  relatorioAntigo.ProcessarIndicador(14);
  relatorioAntigo.ProcessarIndicador(15);
  EXPECT_EQ(Linhas(*Peer::cdsPrincipal(relatorioAntigo), 1),
            (Linhas_t{"1 T14 Jan=100 Fev=100 Mar=100", "1 T15 Mar=100"}));
}

}  // namespace
}  // namespace aggregationtest
