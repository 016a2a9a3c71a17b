// The corrected figures reconcile with the payroll they come from and with each other. On the
// default demo database and on one of 3 000 employees, for 2025 at grouping levels 1 to 3, the
// work tables a run prints are checked group by group and month by month:
//   - the last day's headcount (type 4) is the counted contracts in force at the month's
//     close, the first day's (type 1) the same at the close of the month before; admissions,
//     dismissals and transfers are the counted contracts' dates and moves of the month: each
//     counted here in SQL of its own (window functions, not the report's subqueries);
//   - first day + admissions - dismissals + transfers received - transfers ceded = last day;
//   - the sex rows, and the age rows with the no-band row, add up to the last day;
//   - the salary band rows add up to the employees paid event 5002 in the month;
//   - the two leave lines add up to the leaves open at the close;
//   - the units of an establishment add up to it, the establishments of a company to the
//     company, for every line that adds up (all but the average salary and the transfers);
//   - a month's figures are the same whatever period the run asks for.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/PayrollSqlite.h"
#include "nrw/DateTime.h"
#include "payroll/DemoDatabase.h"
#include "plugins/kvrIndicadores/TestPeer.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace {

using Peer = TkvrIndicadoresTestPeer;

// One month value of a work table: its group ("1", "1/2", "1/2/01.03"), its line ("T4", or
// for a breakdown row "T5 Sexo=2", "T6 Faixa=18-25", "T18 Desc=INSS") and its calendar month.
using Chave = std::tuple<std::string, std::string, int>;
// Values in hundredths; months without a value are left out.
using Figuras = std::map<Chave, int64_t>;
// A group and a month.
using GrupoMes = std::pair<std::string, int>;
using Contagens = std::map<GrupoMes, int64_t>;

constexpr std::array<const char*, 12> kMeses = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                                "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

std::string Grupo(nrw::TnClientDataSet& tabela, int quebra) {
  std::string grupo = std::to_string(tabela.FieldByName("CodigoEmpresa").AsInteger());
  if (quebra >= 2)
    grupo += "/" + std::to_string(tabela.FieldByName("CodigoEstab").AsInteger());
  if (quebra >= 3)
    grupo += "/" + tabela.FieldByName("ClassifOrgan").AsString();
  return grupo;
}

void Ler(nrw::TnClientDataSet* tabela, int quebra, const char* extra, Figuras& figuras) {
  if (tabela == nullptr)
    return;
  for (tabela->First(); !tabela->Eof(); tabela->Next()) {
    std::string linha = "T" + std::to_string(tabela->FieldByName("Tipo").AsInteger());
    if (extra != nullptr)
      linha += std::string(" ") + extra + "=" + tabela->FieldByName(extra).AsString();
    for (int m = 1; m <= 12; ++m) {
      const nrw::TnField campo = tabela->FieldByName(kMeses[m - 1]);
      if (!campo.IsNull() && campo.AsHundredths() != 0)
        figuras[{Grupo(*tabela, quebra), linha, m}] += campo.AsHundredths();
    }
  }
}

// Each group's and month's value of every type: a breakdown's rows summed ("T5 Sexo=2" into
// "T5").
using PorTipo = std::map<std::tuple<std::string, int, std::string>, int64_t>;

PorTipo SomadosPorTipo(const Figuras& figuras) {
  PorTipo porTipo;
  for (const auto& [chave, valor] : figuras) {
    const auto& [grupo, linha, mes] = chave;
    porTipo[{grupo, mes, linha.substr(0, linha.find(' '))}] += valor;
  }
  return porTipo;
}

int64_t Valor(const PorTipo& porTipo, const GrupoMes& gm, const std::string& tipo) {
  const auto achou = porTipo.find({gm.first, gm.second, tipo});
  return achou == porTipo.end() ? 0 : achou->second;
}

// Every group and month that has a value of any of `tipos`.
std::set<GrupoMes> GruposMeses(const PorTipo& porTipo, std::initializer_list<const char*> tipos) {
  std::set<GrupoMes> gm;
  for (const auto& [chave, valor] : porTipo) {
    const auto& [grupo, mes, tipo] = chave;
    for (const std::string t : tipos) {
      if (tipo == t)
        gm.insert({grupo, mes});
    }
  }
  return gm;
}

// The figures of each group and month of a line, as counts.
Contagens DaLinha(const Figuras& figuras, const std::string& linha) {
  Contagens contagens;
  for (const auto& [chave, valor] : figuras) {
    const auto& [grupo, l, mes] = chave;
    if (l == linha || l.starts_with(linha + " ")) {
      EXPECT_EQ(valor % 100, 0) << "a count with a fraction: " << grupo << " " << l;
      contagens[{grupo, mes}] += valor / 100;
    }
  }
  return contagens;
}

// The figures of a finer level summed into the coarser one: "1/2/01.03" into "1/2", "1/2" into
// "1". The average salary and the transfers do not add up and are left out.
Figuras Somadas(const Figuras& figuras) {
  Figuras somadas;
  for (const auto& [chave, valor] : figuras) {
    const auto& [grupo, linha, mes] = chave;
    if (linha == "T8" || linha == "T21" || linha == "T22")
      continue;
    somadas[{grupo.substr(0, grupo.rfind('/')), linha, mes}] += valor;
  }
  std::erase_if(somadas, [](const auto& entry) { return entry.second == 0; });
  return somadas;
}

Figuras SemLinhasQueNaoSomam(Figuras figuras) {
  std::erase_if(figuras, [](const auto& entry) {
    const std::string& linha = std::get<1>(entry.first);
    return linha == "T8" || linha == "T21" || linha == "T22";
  });
  return figuras;
}

// The group of a location row as the report's groups read it.
std::string GrupoSql(int quebra, const std::string& empresa, const std::string& estab,
                     const std::string& organ) {
  switch (quebra) {
    case 1:
      return empresa;
    case 2:
      return fmt::format("{} || '/' || {}", empresa, estab);
    default:
      return fmt::format("{} || '/' || {} || '/' || {}", empresa, estab, organ);
  }
}

std::string GrupoSql(int quebra, const char* local) {
  return GrupoSql(quebra, fmt::format("{}.CodigoEmpresa", local),
                  fmt::format("{}.CodigoEstab", local), fmt::format("{}.ClassifOrgan", local));
}

struct Base {
  const char* nome;
  int funcionarios;
};

class Reconciliation : public ::testing::TestWithParam<Base> {
 protected:
  static void TearDownTestSuite() {
    figuras_.clear();
    bases_.clear();
  }

  // The demo database of the case, made the first time a test of the process asks for it.
  const std::string& Caminho() const {
    std::unique_ptr<nrwtest::FixtureDatabase>& base = bases_[GetParam().funcionarios];
    if (!base) {
      base = std::make_unique<nrwtest::FixtureDatabase>(false);
      payroll::DemoOptions options;
      options.path = base->Path();
      options.employees = GetParam().funcionarios;
      options.force = true;
      payroll::GenerateDemoDatabase(options);
    }
    return base->Path();
  }

  // The work tables of a corrected run from `inicial` to `final` ("dd/mm/yyyy") at
  // `quebra`, kept for the suite.
  const Figuras& DoRelatorio(int quebra, const char* inicial = "01/01/2025",
                             const char* final = "31/12/2025") {
    const auto chave =
        std::make_tuple(GetParam().funcionarios, quebra, std::string(inicial) + "-" + final);
    if (const auto achou = figuras_.find(chave); achou != figuras_.end())
      return achou->second;
    const std::unique_ptr<nrw::Connection> conexao = nrw::OpenSqlite(Caminho());
    nrw::SetDefaultConnection(conexao.get());
    const auto host = nrwtest::MakeReport();
    TkvrIndicadores relatorio(*host);
    nrw::TnpqPowerParam& params = host->GetParams();
    params.SetValues("pCriterio", "1");
    params.SetValues("pQuebra", std::to_string(quebra));
    params.SetValues("pDataInicial", inicial);
    params.SetValues("pDataFinal", final);
    params.SetValues("pDataEmissao", "15/01/2026");
    Peer::Agregar(relatorio);
    Figuras figuras;
    Ler(Peer::cdsPrincipal(relatorio).get(), quebra, nullptr, figuras);
    Ler(Peer::cdsTransferencias(relatorio).get(), quebra, nullptr, figuras);
    Ler(Peer::cdsSexo(relatorio).get(), quebra, "Sexo", figuras);
    Ler(Peer::cdsFaixasid(relatorio).get(), quebra, "Faixa", figuras);
    Ler(Peer::cdsFaixasSal(relatorio).get(), quebra, "Faixa", figuras);
    Ler(Peer::cdsCustos(relatorio).get(), quebra, "Desc", figuras);
    nrw::SetDefaultConnection(nullptr);
    return figuras_[chave] = std::move(figuras);
  }

  // Counts by the query `sql`, whose rows are (group, count), for each month of 2025; :ini
  // and :fim are its first and last day, :fimAnterior the last day of the month before.
  Contagens PorMes(const std::string& sql) const {
    const nrwtest::PayrollSqlite db(Caminho());
    Contagens contagens;
    for (int m = 1; m <= 12; ++m) {
      const nrw::TDateTime inicio = nrw::EncodeDate(2025, m, 1);
      const nrwtest::PayrollSqlite::Parameters datas = {
          {":ini", nrw::FormatIsoDate(inicio)},
          {":fim", nrw::FormatIsoDate(nrw::DateOf(nrw::EndOfTheMonth(inicio)))},
          {":fimAnterior", nrw::FormatIsoDate(nrw::DateOf(inicio - 1))}};
      for (const auto& row : db.Rows(sql, datas))
        contagens[{row[0], m}] += std::stoll(row[1]);
    }
    return contagens;
  }

  static inline std::map<int, std::unique_ptr<nrwtest::FixtureDatabase>> bases_;
  static inline std::map<std::tuple<int, int, std::string>, Figuras> figuras_;
};

// Every contract's location at the close of `dia` (a parameter): its latest location row
// dated on or before it, as the table `local`.
std::string LocalEm(const char* dia) {
  return fmt::format(
      "WITH local AS ("
      "  SELECT l.*, row_number() OVER (PARTITION BY l.CodigoEmpresa, l.CodigoFuncContr"
      "                                 ORDER BY l.DataTransf DESC) AS ordem"
      "  FROM FuncLocal l WHERE l.DataTransf <= {})",
      dia);
}

// Counted contracts in force at the close of `dia`, by their location then.
std::string EmVigor(int quebra, const char* dia) {
  return fmt::format(
      "{2}"
      " SELECT {0}, count(*) FROM Funcionario f"
      " JOIN TipoContrato t ON t.CodigoTipoContr = f.CodigoTipoContr AND t.ConstaCaged = 1"
      " JOIN local ON local.CodigoEmpresa = f.CodigoEmpresa"
      "  AND local.CodigoFuncContr = f.CodigoFuncContr AND local.ordem = 1"
      " WHERE f.DataAdm <= {1} AND (f.DataDem IS NULL OR f.DataDem > {1})"
      " GROUP BY 1",
      GrupoSql(quebra, "local"), dia, LocalEm(dia));
}

// Counted contracts whose `data` (DataAdm, DataDem) falls in the month, by their location
// on that day.
std::string NoDia(int quebra, const char* data) {
  return fmt::format(
      "WITH d AS ("
      "  SELECT l.CodigoEmpresa, l.CodigoEstab, l.ClassifOrgan,"
      "    row_number() OVER (PARTITION BY f.CodigoEmpresa, f.CodigoFuncContr"
      "                       ORDER BY l.DataTransf DESC) AS ordem"
      "  FROM Funcionario f"
      "  JOIN TipoContrato t ON t.CodigoTipoContr = f.CodigoTipoContr AND t.ConstaCaged = 1"
      "  JOIN FuncLocal l ON l.CodigoEmpresa = f.CodigoEmpresa"
      "   AND l.CodigoFuncContr = f.CodigoFuncContr AND l.DataTransf <= f.{1}"
      "  WHERE f.{1} BETWEEN :ini AND :fim)"
      " SELECT {0}, count(*) FROM d WHERE ordem = 1 GROUP BY 1",
      GrupoSql(quebra, "d"), data);
}

// The location rows of counted contracts dated in the month, after the admission day and not
// after the dismissal day, whose group differs from the row before: received by the row's
// group, or ceded by the earlier row's.
std::string Transferencias(int quebra, bool recebidas) {
  const std::string mudou =
      quebra >= 3 ? "(m.EstabAntes <> m.CodigoEstab OR m.OrganAntes <> m.ClassifOrgan)"
                  : "m.EstabAntes <> m.CodigoEstab";
  return fmt::format(
      "WITH m AS ("
      "  SELECT l.*, lag(l.CodigoEstab) OVER w AS EstabAntes, lag(l.ClassifOrgan) OVER w AS "
      "OrganAntes"
      "  FROM FuncLocal l"
      "  WINDOW w AS (PARTITION BY l.CodigoEmpresa, l.CodigoFuncContr ORDER BY l.DataTransf))"
      " SELECT {0}, count(*) FROM m"
      " JOIN Funcionario f ON f.CodigoEmpresa = m.CodigoEmpresa AND f.CodigoFuncContr = "
      "m.CodigoFuncContr"
      " JOIN TipoContrato t ON t.CodigoTipoContr = f.CodigoTipoContr AND t.ConstaCaged = 1"
      " WHERE m.EstabAntes IS NOT NULL AND {1}"
      "  AND m.DataTransf > f.DataAdm AND (f.DataDem IS NULL OR m.DataTransf <= f.DataDem)"
      "  AND m.DataTransf BETWEEN :ini AND :fim"
      " GROUP BY 1",
      recebidas ? GrupoSql(quebra, "m")
                : GrupoSql(quebra, "m.CodigoEmpresa", "m.EstabAntes", "m.OrganAntes"),
      mudou);
}

TEST_P(Reconciliation, HeadcountsAdmissionsDismissalsAndTransfersAreThePayrollsOwn) {
  for (int quebra = 1; quebra <= 3; ++quebra) {
    SCOPED_TRACE("level " + std::to_string(quebra));
    const Figuras& figuras = DoRelatorio(quebra);
    const Contagens ultimoDia = PorMes(EmVigor(quebra, ":fim"));
    ASSERT_FALSE(ultimoDia.empty());
    EXPECT_EQ(DaLinha(figuras, "T4"), ultimoDia);
    EXPECT_EQ(DaLinha(figuras, "T1"), PorMes(EmVigor(quebra, ":fimAnterior")));
    const Contagens admissoes = PorMes(NoDia(quebra, "DataAdm"));
    const Contagens demissoes = PorMes(NoDia(quebra, "DataDem"));
    ASSERT_FALSE(admissoes.empty());
    ASSERT_FALSE(demissoes.empty());
    EXPECT_EQ(DaLinha(figuras, "T2"), admissoes);
    EXPECT_EQ(DaLinha(figuras, "T3"), demissoes);
    if (quebra == 1) {
      EXPECT_TRUE(DaLinha(figuras, "T21").empty());
      EXPECT_TRUE(DaLinha(figuras, "T22").empty());
      continue;
    }
    const Contagens recebidas = PorMes(Transferencias(quebra, true));
    ASSERT_FALSE(recebidas.empty());
    EXPECT_EQ(DaLinha(figuras, "T21"), recebidas);
    EXPECT_EQ(DaLinha(figuras, "T22"), PorMes(Transferencias(quebra, false)));
  }
}

TEST_P(Reconciliation, TheFirstDayAndTheMonthsMovesMakeTheLastDay) {
  for (int quebra = 1; quebra <= 3; ++quebra) {
    SCOPED_TRACE("level " + std::to_string(quebra));
    const PorTipo figuras = SomadosPorTipo(DoRelatorio(quebra));
    const std::set<GrupoMes> gm = GruposMeses(figuras, {"T1", "T2", "T3", "T4", "T21", "T22"});
    ASSERT_GT(gm.size(), 12u);
    for (const GrupoMes& g : gm) {
      EXPECT_EQ(Valor(figuras, g, "T1") + Valor(figuras, g, "T2") - Valor(figuras, g, "T3") +
                    Valor(figuras, g, "T21") - Valor(figuras, g, "T22"),
                Valor(figuras, g, "T4"))
          << g.first << " month " << g.second;
    }
  }
}

TEST_P(Reconciliation, SexRowsAndAgeRowsAddUpToTheLastDay) {
  for (int quebra = 1; quebra <= 3; ++quebra) {
    SCOPED_TRACE("level " + std::to_string(quebra));
    const Figuras& linhas = DoRelatorio(quebra);
    const PorTipo figuras = SomadosPorTipo(linhas);
    const std::set<GrupoMes> gm = GruposMeses(figuras, {"T4", "T5", "T6"});
    ASSERT_GT(gm.size(), 12u);
    for (const GrupoMes& g : gm) {
      EXPECT_EQ(Valor(figuras, g, "T5"), Valor(figuras, g, "T4")) << g.first << " " << g.second;
      EXPECT_EQ(Valor(figuras, g, "T6"), Valor(figuras, g, "T4")) << g.first << " " << g.second;
    }
    // The demo has contracts of every sex code and of no birth date.
    EXPECT_FALSE(DaLinha(linhas, "T5 Sexo=0").empty());
    EXPECT_FALSE(DaLinha(linhas, "T6 Faixa=").empty());
  }
}

TEST_P(Reconciliation, SalaryBandsAddUpToTheEmployeesPaidASalary) {
  for (int quebra = 1; quebra <= 3; ++quebra) {
    SCOPED_TRACE("level " + std::to_string(quebra));
    const Contagens pagos = PorMes(fmt::format(
        "SELECT {}, count(DISTINCT ce.CodigoFuncContr) FROM FuncPerCalculo fpc"
        " JOIN FuncLocal fl ON fl.CodigoEmpresa = fpc.CodigoEmpresa"
        "  AND fl.CodigoFuncContr = fpc.CodigoFuncContr AND fl.DataTransf = fpc.DataLocal"
        " JOIN CalculoEvento ce ON ce.CodigoEmpresa = fpc.CodigoEmpresa"
        "  AND ce.CodigoPerCalculo = fpc.CodigoPerCalculo"
        "  AND ce.CodigoFuncContr = fpc.CodigoFuncContr AND ce.CodigoEvento = 5002"
        " JOIN PeriodoCalculo pc ON pc.CodigoEmpresa = fpc.CodigoEmpresa"
        "  AND pc.CodigoPerCalculo = fpc.CodigoPerCalculo"
        " WHERE pc.Compet BETWEEN :ini AND :fim GROUP BY 1",
        GrupoSql(quebra, "fl")));
    ASSERT_FALSE(pagos.empty());
    EXPECT_EQ(DaLinha(DoRelatorio(quebra), "T9"), pagos);
  }
}

TEST_P(Reconciliation, LeaveLinesAddUpToTheOpenLeaves) {
  for (int quebra = 1; quebra <= 3; ++quebra) {
    SCOPED_TRACE("level " + std::to_string(quebra));
    // Leaves open at the close of the month, of any contract, by its location then; the
    // situations of kind '01' and '03' are sick leaves and accidents.
    const auto abertos = [&](const char* condicao) {
      return PorMes(fmt::format(
          "{}"
          " SELECT {}, count(*) FROM Afastamento a"
          " JOIN Situacao s ON s.CodigoSit = a.CodigoSit AND s.TipoSit <> '99' AND {}"
          " JOIN local ON local.CodigoEmpresa = a.CodigoEmpresa"
          "  AND local.CodigoFuncContr = a.CodigoFuncContr AND local.ordem = 1"
          " WHERE a.DataAfast <= :fim AND (a.DataTermino IS NULL OR a.DataTermino > :fim)"
          " GROUP BY 1",
          LocalEm(":fim"), GrupoSql(quebra, "local"), condicao));
    };
    const Figuras& figuras = DoRelatorio(quebra);
    Contagens ambas = DaLinha(figuras, "T14");
    for (const auto& [g, n] : DaLinha(figuras, "T15"))
      ambas[g] += n;
    const Contagens todos = abertos("1 = 1");
    const Contagens auxilio = abertos("s.TipoSit IN ('01', '03')");
    ASSERT_FALSE(auxilio.empty());
    ASSERT_NE(auxilio, todos);
    EXPECT_EQ(ambas, todos);
    EXPECT_EQ(DaLinha(figuras, "T14"), auxilio);
  }
}

TEST_P(Reconciliation, UnitsAddUpToEstablishmentsAndEstablishmentsToCompanies) {
  const Figuras& empresas = DoRelatorio(1);
  const Figuras& filiais = DoRelatorio(2);
  const Figuras& unidades = DoRelatorio(3);
  ASSERT_FALSE(empresas.empty());
  EXPECT_EQ(Somadas(unidades), SemLinhasQueNaoSomam(filiais));
  EXPECT_EQ(Somadas(filiais), SemLinhasQueNaoSomam(empresas));
}

TEST_P(Reconciliation, AMonthsFiguresDoNotDependOnThePeriodAsked) {
  // January to June of 2025, asked alone and as the end of a period from July 2024.
  Figuras semestre = DoRelatorio(3, "01/01/2025", "30/06/2025");
  Figuras ano = DoRelatorio(3, "01/07/2024", "30/06/2025");
  std::erase_if(ano, [](const auto& entry) { return std::get<2>(entry.first) > 6; });
  ASSERT_FALSE(semestre.empty());
  EXPECT_EQ(ano, semestre);
}

INSTANTIATE_TEST_SUITE_P(DemoDatabases, Reconciliation,
                         ::testing::Values(Base{"Default", payroll::DemoOptions().employees},
                                           Base{"Employees3000", 3000}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
