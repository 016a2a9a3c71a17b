// The corrected figures' period column, subtotals and grand total on the default demo
// database, read back from the runs' JSON Lines as a tool would read them, not from the code
// that computes them:
//   - a company's subtotal at level 2 (and at level 3) prints, line by line and month by
//     month, what that company prints at level 1, and an establishment's subtotal at level 3
//     what it prints at level 2; a group of one member prints none and its member's lines are
//     the coarser group's;
//   - the grand total adds up the companies and is the same at every level;
//   - the period column of a flow is the sum of its months, of a stock the average of the
//     months with a payroll calculated (counted here in SQL of the test's own), of the average
//     salary the salaries over the salaried headcount, of the turnover the formula of
//     the period's headcounts, admissions and dismissals;
//   - the text report stays within the width the README gives.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/PayrollSqlite.h"
#include "frame/nrwBaseDllReg.h"
#include "nrw/Connection.h"
#include "nrw/DataHelpers.h"
#include "nrw/Render.h"
#include "nrw/Utf8.h"
#include "payroll/DemoDatabase.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace {

using nlohmann::json;

// What the README gives as the widest line of the text report with the period column.
constexpr size_t kLarguraDoTexto = 209;

// One printed row of figures, as the JSON Lines hold it.
struct Linha {
  std::string linha;  // nrwLinha
  std::string subtotal;
  std::string empresa, estab, unidade;
  std::string titulo, medida, regra;
  int tipo = 0;
  std::array<std::string, 12> meses;
  std::string total;

  // What the coarser level's own line must print alike.
  auto Figuras() const { return std::tie(titulo, tipo, medida, meses, total, regra); }
};

struct Execucao {
  std::vector<Linha> linhas;
  std::string texto;  // the same run as --format text
  int meses = 0;
};

double Numero(const std::string& plain) {
  return plain.empty() ? 0 : std::stod(plain);
}

// The kinds of the lines as the issue gives them, by type.
enum class Natureza { Fluxo, Estoque, SalarioMedio, Rotatividade };

Natureza NaturezaDo(int tipo) {
  switch (tipo) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 9:
    case 14:
    case 15:
    case 19:
      return Natureza::Estoque;
    case 8:
      return Natureza::SalarioMedio;
    case 23:
      return Natureza::Rotatividade;
    default:
      return Natureza::Fluxo;
  }
}

class TotaisDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = new nrwtest::FixtureDatabase(false);
    payroll::DemoOptions options;  // nrw demo-db's defaults
    options.path = base_->Path();
    options.force = true;
    payroll::GenerateDemoDatabase(options);
  }
  static void TearDownTestSuite() {
    execucoes_.clear();
    delete base_;
    base_ = nullptr;
  }

  // The run of `quebra` from `inicial` to `final` (dd/mm/yyyy), kept for the suite.
  static const Execucao& Rodar(int quebra, const std::string& inicial = "01/01/2025",
                               const std::string& final = "31/12/2025") {
    const auto chave = std::make_tuple(quebra, inicial, final);
    if (const auto achou = execucoes_.find(chave); achou != execucoes_.end())
      return achou->second;
    const std::unique_ptr<nrw::Connection> conexao = nrw::OpenSqlite(base_->Path());
    nrw::SetDefaultConnection(conexao.get());
    const auto report = nrwtest::MakeReport();
    nrw::TnpqPowerParam& params = report->GetParams();
    params.SetValues("pQuebra", std::to_string(quebra));
    params.SetValues("pDataInicial", inicial);
    params.SetValues("pDataFinal", final);
    Imprimir(report.get());
    nrw::SetDefaultConnection(nullptr);

    Execucao execucao;
    std::ostringstream jsonl, texto;
    nrw::RenderJsonl(report->GetDocument(), jsonl);
    nrw::RenderText(report->GetDocument(), report->Definition(), texto);
    execucao.texto = texto.str();
    std::istringstream linhas(jsonl.str());
    for (std::string texto; std::getline(linhas, texto);) {
      const json valores = json::parse(texto)["values"];
      const auto valor = [&](const char* nome) { return valores.value(nome, std::string()); };
      execucao.meses = std::stoi(valor("nrwMeses"));
      const std::string linha = valor("nrwLinha");
      if (linha != "indicador" && linha != "detalhe" && linha != "subtotal" &&
          linha != "subtotalDetalhe")
        continue;
      Linha l;
      l.linha = linha;
      l.subtotal = valor("nrwSubtotal");
      l.empresa = valor("nrwEmpresa");
      l.estab = valor("nrwEstab");
      l.unidade = valor("nrwUnidade");
      l.titulo = valor("nrwTitulo");
      l.medida = valor("nrwMedida");
      l.regra = valor("nrwRegra");
      l.tipo = std::stoi(valor("nrwTipo"));
      for (int k = 0; k < 12; ++k)
        l.meses[static_cast<size_t>(k)] = valor(("nrwV" + std::to_string(k + 1)).c_str());
      l.total = valor("nrwTotal");
      execucao.linhas.push_back(std::move(l));
    }
    return execucoes_[chave] = std::move(execucao);
  }

  // The month columns (from 0) of the run from `inicial` in which `empresa` (any company,
  // when empty) has a PeriodoCalculo.
  static std::set<int> MesesComFolha(const std::string& empresa, const std::string& inicialIso,
                                     int meses) {
    const nrwtest::PayrollSqlite db(base_->Path());
    std::set<int> colunas;
    for (int k = 0; k < meses; ++k) {
      const std::string sql = "SELECT count(*) FROM PeriodoCalculo WHERE Compet >= date(:ini, '+" +
                              std::to_string(k) + " months') AND Compet < date(:ini, '+" +
                              std::to_string(k + 1) + " months')" +
                              (empresa.empty() ? std::string() : " AND CodigoEmpresa = " + empresa);
      if (db.Number(sql, {{":ini", inicialIso}}) > 0)
        colunas.insert(k);
    }
    return colunas;
  }

  static inline nrwtest::FixtureDatabase* base_ = nullptr;
  static inline std::map<std::tuple<int, std::string, std::string>, Execucao> execucoes_;
};

// The rows of each group of the run's own level (no subtotal), or of each subtotal of kind
// `subtotal`, by the codes of the group, in print order.
using PorGrupo = std::map<std::string, std::vector<const Linha*>>;

PorGrupo Agrupar(const Execucao& execucao, const std::string& subtotal, int nivel) {
  PorGrupo grupos;
  for (const Linha& l : execucao.linhas) {
    if (l.subtotal != subtotal)
      continue;
    std::string grupo = l.empresa;
    if (nivel >= 2)
      grupo += "/" + l.estab;
    if (nivel >= 3)
      grupo += "/" + l.unidade;
    grupos[grupo].push_back(&l);
  }
  return grupos;
}

// The coarser group `grupo` ("1" or "1/2") of a finer group's codes.
std::string Acima(const std::string& grupo) {
  return grupo.substr(0, grupo.rfind('/'));
}

void EsperarIguais(const std::vector<const Linha*>& subtotal,
                   const std::vector<const Linha*>& grupo, const std::string& onde) {
  ASSERT_EQ(subtotal.size(), grupo.size()) << onde;
  for (size_t i = 0; i < grupo.size(); ++i) {
    EXPECT_EQ(subtotal[i]->Figuras(), grupo[i]->Figuras())
        << onde << ": " << grupo[i]->titulo << " / " << subtotal[i]->titulo;
  }
}

// The subtotals of kind `rotulo` in the run at `fina` against the groups of the run at the
// level above: a subtotal for every coarser group of two members or more, holding the
// coarser group's lines; the member of a group of one holding them itself.
void CompararComONivelAcima(const Execucao& fina, int nivelFino, const Execucao& grossa,
                            const std::string& rotulo) {
  const int nivelGrosso = nivelFino - 1;
  const PorGrupo grupos = Agrupar(grossa, "", nivelGrosso);
  const PorGrupo membros = Agrupar(fina, "", nivelFino);
  PorGrupo subtotais = Agrupar(fina, rotulo, nivelGrosso);
  std::map<std::string, std::vector<std::string>> membrosDoGrupo;
  for (const auto& [membro, linhas] : membros)
    membrosDoGrupo[Acima(membro)].push_back(membro);
  ASSERT_EQ(membrosDoGrupo.size(), grupos.size());
  int comSubtotal = 0;
  for (const auto& [grupo, linhas] : grupos) {
    const std::vector<std::string>& deles = membrosDoGrupo[grupo];
    if (deles.size() >= 2) {
      ++comSubtotal;
      EsperarIguais(subtotais[grupo], linhas, rotulo + " " + grupo);
      subtotais.erase(grupo);
    } else {
      ASSERT_EQ(deles.size(), 1u) << grupo;
      EXPECT_FALSE(subtotais.contains(grupo)) << grupo;
      // The one member's lines are the group's: no transfer into or out of it stays inside.
      EsperarIguais(membros.at(deles.front()), linhas, "only member of " + grupo);
    }
  }
  EXPECT_GT(comSubtotal, 0);
  EXPECT_TRUE(subtotais.empty()) << "a subtotal of a group the coarser level has not";
}

TEST_F(TotaisDemo,
       CompanySubtotalsAreTheCompaniesOfLevel1AndEstablishmentSubtotalsTheEstablishmentsOfLevel2) {
  const Execucao& empresas = Rodar(1);
  const Execucao& filiais = Rodar(2);
  const Execucao& unidades = Rodar(3);
  {
    SCOPED_TRACE("level 2 against level 1");
    CompararComONivelAcima(filiais, 2, empresas, "Empresa");
  }
  {
    SCOPED_TRACE("level 3 against level 2");
    CompararComONivelAcima(unidades, 3, filiais, "Filial");
  }
  {
    // A company's subtotal at level 3 is also its level-1 figures.
    SCOPED_TRACE("level 3 companies against level 1");
    const PorGrupo grupos = Agrupar(empresas, "", 1);
    const PorGrupo subtotais = Agrupar(unidades, "Empresa", 1);
    ASSERT_EQ(subtotais.size(), grupos.size());
    for (const auto& [grupo, linhas] : grupos)
      EsperarIguais(subtotais.at(grupo), linhas, "company " + grupo);
  }
}

TEST_F(TotaisDemo, TheGrandTotalAddsUpTheCompaniesAndIsTheSameAtEveryLevel) {
  const Execucao& empresas = Rodar(1);
  const std::vector<const Linha*> geral = Agrupar(empresas, "Geral", 0)[""];
  ASSERT_FALSE(geral.empty());
  // Lines that add up: each month of the grand total is the companies' sum.
  std::map<std::tuple<std::string, int>, std::array<double, 12>> somas;
  for (const auto& [grupo, linhas] : Agrupar(empresas, "", 1)) {
    for (const Linha* l : linhas) {
      for (size_t k = 0; k < 12; ++k)
        somas[{l->titulo, l->tipo}][k] += Numero(l->meses[k]);
    }
  }
  int somadas = 0;
  for (const Linha* l : geral) {
    EXPECT_TRUE(l->empresa.empty() && l->estab.empty()) << l->titulo;
    const Natureza natureza = NaturezaDo(l->tipo);
    if (natureza == Natureza::SalarioMedio || natureza == Natureza::Rotatividade)
      continue;
    ++somadas;
    const std::array<double, 12>& soma = somas[{l->titulo, l->tipo}];
    for (size_t k = 0; k < 12; ++k) {
      EXPECT_NEAR(Numero(l->meses[k]), soma[k], 0.005) << l->titulo << " month " << k + 1;
    }
  }
  EXPECT_GT(somadas, 30);
  for (const int quebra : {2, 3}) {
    SCOPED_TRACE("level " + std::to_string(quebra));
    EsperarIguais(Agrupar(Rodar(quebra), "Geral", 0)[""], geral, "grand total");
  }
}

// Every row of figures of every run, members and subtotals alike, for 2025 and for a period
// that runs past the demo's last payroll (December 2025).
TEST_F(TotaisDemo, ThePeriodColumnFollowsEachLinesRule) {
  struct Periodo {
    const char* inicial;
    const char* final;
    const char* inicialIso;
  };
  for (const Periodo& p : {Periodo{"01/01/2025", "31/12/2025", "2025-01-01"},
                           Periodo{"01/07/2025", "30/06/2026", "2025-07-01"}}) {
    for (int quebra = 1; quebra <= 3; ++quebra) {
      SCOPED_TRACE(std::string(p.inicial) + " level " + std::to_string(quebra));
      const Execucao& execucao = Rodar(quebra, p.inicial, p.final);
      std::map<std::string, std::set<int>> folhas;  // by company; "" any
      const auto comFolha = [&](const std::string& empresa) -> const std::set<int>& {
        if (!folhas.contains(empresa))
          folhas[empresa] = MesesComFolha(empresa, p.inicialIso, execucao.meses);
        return folhas[empresa];
      };
      if (std::string(p.inicialIso) == "2025-07-01") {
        ASSERT_EQ(comFolha("").size(), 6u) << "the demo's payroll ends in December 2025";
      }

      // The period figures of the group's lines 1 to 4, by type, from their months, for the
      // turnover that follows them.
      std::map<int, double> quadro;
      std::string grupoDoQuadro;
      int verificadas = 0;
      for (const Linha& l : execucao.linhas) {
        const std::string onde =
            l.subtotal + " " + l.empresa + "/" + l.estab + "/" + l.unidade + " " + l.titulo;
        const std::string grupo = l.subtotal + "|" + l.empresa + "|" + l.estab + "|" + l.unidade;
        if (grupo != grupoDoQuadro) {
          quadro.clear();
          grupoDoQuadro = grupo;
        }
        double soma = 0;
        for (int k = 0; k < execucao.meses; ++k)
          soma += Numero(l.meses[static_cast<size_t>(k)]);
        const std::set<int>& meses = comFolha(l.empresa);
        double somaComFolha = 0;
        for (const int k : meses)
          somaComFolha += Numero(l.meses[static_cast<size_t>(k)]);
        const double media = meses.empty() ? 0 : somaComFolha / static_cast<double>(meses.size());
        switch (NaturezaDo(l.tipo)) {
          case Natureza::Fluxo:
            // Hours' plain values have up to two decimals, as their months.
            EXPECT_NEAR(Numero(l.total), soma, 0.005) << onde;
            break;
          case Natureza::Estoque:
            EXPECT_NEAR(Numero(l.total), media, 0.005 + 1e-9) << onde;
            break;
          case Natureza::SalarioMedio: {
            // The salaried headcount of a month is the salaries over that month's average.
            double salarios = 0, funcionarios = 0;
            const Linha* nominal = &l - 1;
            ASSERT_EQ(nominal->tipo, 7) << onde;
            for (int k = 0; k < execucao.meses; ++k) {
              const auto m = static_cast<size_t>(k);
              if (Numero(l.meses[m]) == 0)
                continue;
              salarios += Numero(nominal->meses[m]);
              funcionarios += std::round(Numero(nominal->meses[m]) / Numero(l.meses[m]));
            }
            ASSERT_GT(funcionarios, 0) << onde;
            EXPECT_NEAR(Numero(l.total), salarios / funcionarios, 0.005 + 1e-9) << onde;
            break;
          }
          case Natureza::Rotatividade: {
            const double headcount = quadro[1] + quadro[4];
            if (headcount == 0) {
              EXPECT_EQ(l.total, "") << onde;
            } else {
              EXPECT_NEAR(Numero(l.total), (quadro[2] + quadro[3]) / 2 / (headcount / 2) * 100,
                          0.005 + 1e-9)
                  << onde;
            }
            break;
          }
        }
        if (l.linha == "indicador" || l.linha == "subtotal") {
          if (l.tipo == 1 || l.tipo == 4)
            quadro[l.tipo] = media;
          if (l.tipo == 2 || l.tipo == 3)
            quadro[l.tipo] = soma;
        }
        ++verificadas;
      }
      EXPECT_GT(verificadas, 100);
    }
  }
}

TEST_F(TotaisDemo, TheTextReportStaysWithinItsDocumentedWidth) {
  for (int quebra = 1; quebra <= 3; ++quebra) {
    std::istringstream texto(Rodar(quebra).texto);
    size_t maior = 0;
    for (std::string linha; std::getline(texto, linha);)
      maior = std::max(maior, nrw::CountCodePoints(linha));
    EXPECT_LE(maior, kLarguraDoTexto) << "level " << quebra;
    EXPECT_GT(maior, 194u) << "the period column is printed";
  }
}

}  // namespace
