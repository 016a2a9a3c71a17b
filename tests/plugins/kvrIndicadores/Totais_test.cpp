// The corrected figures' period column, turnover, subtotals and grand total on the few
// contracts of the figures test, whose figures are worked out here by hand, for a run from
// December 2024 to April 2025: the payroll is calculated from November 2024 to March 2025, so
// April counts for the flows and is left out of the stocks' averages.
//
// Company 1 (Alfa) has establishment 1 (units 01 and 02) and establishment 2 (unit 01);
// company 2 (Beta) one establishment of one unit. Ana moves from unit 01 to unit 02 of
// establishment 1 on 15 January, Bruno from establishment 1 to establishment 2 on 20 January.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "plugins/kvrIndicadores/FiguresPayroll.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace {

using Valores = std::map<std::string, std::string>;

struct Execucao {
  nrwtest::FixtureDatabase db;
  std::unique_ptr<nrw::TnrwReport> report;
  std::vector<Valores> secoes;  // every printed section's values, in print order
  std::vector<int> numeros;     // and its number
};

std::unique_ptr<Execucao> Rodar(const char* quebra, const Valores& outros = {},
                                const char* criterio = "1") {
  auto execucao = std::make_unique<Execucao>();
  nrwtest::WriteFiguresPayroll(execucao->db);
  execucao->db.Open();
  execucao->report = nrwtest::MakeReport();
  nrw::TnpqPowerParam& params = execucao->report->GetParams();
  params.SetValues("pCriterio", criterio);
  params.SetValues("pQuebra", quebra);
  params.SetValues("pDataInicial", "01/12/2024");
  params.SetValues("pDataFinal", "30/04/2025");
  for (const auto& [nome, valor] : outros)
    params.SetValues(nome, valor);
  Imprimir(execucao->report.get());
  for (const nrw::PrintedSection& s : execucao->report->GetDocument().sections) {
    execucao->secoes.emplace_back(s.values.begin(), s.values.end());
    execucao->numeros.push_back(s.section);
  }
  return execucao;
}

std::string Valor(const Valores& v, const std::string& nome) {
  const auto achou = v.find(nome);
  return achou == v.end() ? std::string() : achou->second;
}

// A row as its months (nrwV1..nrwV5) and its period column, printed and plain.
struct Linha {
  std::vector<std::string> meses;
  std::string impresso, simples;
  bool operator==(const Linha&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Linha& l) {
  out << "[";
  for (const std::string& m : l.meses)
    out << "'" << m << "' ";
  return out << "] '" << l.impresso << "' '" << l.simples << "'";
}

Linha LinhaDe(const Valores& v) {
  Linha l;
  for (int k = 1; k <= 5; ++k)
    l.meses.push_back(Valor(v, "nrwV" + std::to_string(k)));
  l.impresso = Valor(v, "C15");
  l.simples = Valor(v, "nrwTotal");
  return l;
}

// The rows of figures of a group, by title: of the run's level where `subtotal` is empty,
// else of that subtotal; the group by its codes as far as they go ("1", "1/1").
std::map<std::string, Linha> Linhas(const Execucao& e, const std::string& grupo,
                                    const std::string& subtotal) {
  std::map<std::string, Linha> linhas;
  for (size_t i = 0; i < e.secoes.size(); ++i) {
    const Valores& v = e.secoes[i];
    if (e.numeros[i] != 11 || Valor(v, "nrwSubtotal") != subtotal)
      continue;
    std::string codigos = Valor(v, "nrwEmpresa");
    if (!Valor(v, "nrwEstab").empty())
      codigos += "/" + Valor(v, "nrwEstab");
    if (!Valor(v, "nrwUnidade").empty())
      codigos += "/" + Valor(v, "nrwUnidade");
    if (codigos == grupo)
      linhas[Valor(v, "nrwTitulo")] = LinhaDe(v);
  }
  return linhas;
}

// The group lines (section 10) and, after each, the kind of subtotal whose rows follow it.
std::vector<std::string> Estrutura(const Execucao& e) {
  std::vector<std::string> linhas;
  std::string ultimo;
  for (size_t i = 0; i < e.secoes.size(); ++i) {
    const Valores& v = e.secoes[i];
    if (e.numeros[i] == 10) {
      linhas.push_back(Valor(v, "C14"));
      ultimo.clear();
    } else if (e.numeros[i] == 11 && !Valor(v, "nrwSubtotal").empty() &&
               Valor(v, "nrwSubtotal") != ultimo) {
      ultimo = Valor(v, "nrwSubtotal");
      linhas.push_back("[" + ultimo + "]");
    }
  }
  return linhas;
}

const std::vector<std::string> kQuadro = {
    "Funcionários no Primeiro Dia do Mês",
    "Admissões no Mês",
    "Demitidos no Mês",
    "Transferências Recebidas no Mês",
    "Transferências Cedidas no Mês",
    "Funcionários no Ultimo dia do Mês",
    "Taxa de Rotatividade (%)",
};

// The headcounts, moves and turnover of a group, as expected; a line the group has no row of
// is left out.
void EsperarQuadro(const std::map<std::string, Linha>& linhas,
                   const std::map<std::string, Linha>& esperadas, const std::string& onde) {
  for (const std::string& titulo : kQuadro) {
    SCOPED_TRACE(onde + ": " + titulo);
    const auto esperada = esperadas.find(titulo);
    const auto achada = linhas.find(titulo);
    if (esperada == esperadas.end()) {
      EXPECT_EQ(achada, linhas.end());
      continue;
    }
    ASSERT_NE(achada, linhas.end());
    EXPECT_EQ(achada->second, esperada->second);
  }
}

// Company 1: first day (closes of November to March) 5, 6, 5, 4, 4, averaged over December
// to March, the months with payroll: 20 / 4; last day 6, 5, 4, 4, 4: 19 / 4; Carla admitted on
// 1 December, Hélio dismissed on 1 January and Davi on 28 February. Turnover
// ((admissions + dismissals) / 2) / ((first + last day) / 2) x 100: December 1 / 11, January
// 1 / 11, February 1 / 9; the period (3 / 2) / (9.75 / 2) x 100 = 30.77. At level 1 a
// contract never changes company, so no transfer line.
const std::map<std::string, Linha> kEmpresa1 = {
    {"Funcionários no Primeiro Dia do Mês",
     {{"5.00", "6.00", "5.00", "4.00", "4.00"}, "5,00", "5.00"}},
    {"Admissões no Mês", {{"1.00", "", "", "", ""}, "1,00", "1.00"}},
    {"Demitidos no Mês", {{"", "1.00", "1.00", "", ""}, "2,00", "2.00"}},
    {"Funcionários no Ultimo dia do Mês",
     {{"6.00", "5.00", "4.00", "4.00", "4.00"}, "4,75", "4.75"}},
    {"Taxa de Rotatividade (%)", {{"9.09", "9.09", "11.11", "", ""}, "30,77", "30.77"}},
};

TEST(Totais, SubtotalsFollowTheClosingLinesOfGroupsOfSeveralMembers) {
  const auto unidades = Rodar("3");
  EXPECT_EQ(Estrutura(*unidades),
            (std::vector<std::string>{
                "    Filial: 0001-Matriz", "       Organograma: 01-Administração",
                "        Total do Organograma: 01-Administração", "       Organograma: 02-Produção",
                "        Total do Organograma: 02-Produção", "    Total da Filial: 0001-Matriz",
                "[Filial]",
                // Establishment 2 has one unit: its lines say it all.
                "    Filial: 0002-Filial Sul", "       Organograma: 01-Vendas",
                "        Total do Organograma: 01-Vendas", "    Total da Filial: 0002-Filial Sul",
                "Total da Empresa: 0001-Alfa", "[Empresa]",
                // Company 2 has one establishment of one unit.
                "    Filial: 0001-Sede", "       Organograma: 01-Geral",
                "        Total do Organograma: 01-Geral", "    Total da Filial: 0001-Sede",
                "Total da Empresa: 0002-Beta", "Total Geral", "[Geral]"}));
  const auto filiais = Rodar("2");
  EXPECT_EQ(Estrutura(*filiais),
            (std::vector<std::string>{"    Filial: 0001-Matriz", "    Total da Filial: 0001-Matriz",
                                      "    Filial: 0002-Filial Sul",
                                      "    Total da Filial: 0002-Filial Sul",
                                      "Total da Empresa: 0001-Alfa", "[Empresa]",
                                      "    Filial: 0001-Sede", "    Total da Filial: 0001-Sede",
                                      "Total da Empresa: 0002-Beta", "Total Geral", "[Geral]"}));
}

TEST(Totais, AnEstablishmentsSubtotalCountsTheMovesBetweenEstablishmentsOnly) {
  // Establishment 1: Ana, Bruno and Davi at the close of November, Carla from 1 December;
  // Bruno leaves for establishment 2 on 20 January, Davi is dismissed on 28 February. Ana's
  // move between its units is no transfer of the establishment.
  const std::map<std::string, Linha> filial1 = {
      {"Funcionários no Primeiro Dia do Mês",
       {{"3.00", "4.00", "3.00", "2.00", "2.00"}, "3,00", "3.00"}},
      {"Admissões no Mês", {{"1.00", "", "", "", ""}, "1,00", "1.00"}},
      {"Demitidos no Mês", {{"", "", "1.00", "", ""}, "1,00", "1.00"}},
      {"Transferências Cedidas no Mês", {{"", "1.00", "", "", ""}, "1,00", "1.00"}},
      {"Funcionários no Ultimo dia do Mês",
       {{"4.00", "3.00", "2.00", "2.00", "2.00"}, "2,75", "2.75"}},
      // December 1 / 7, February 1 / 5; the period (2 / 2) / (5.75 / 2) x 100.
      {"Taxa de Rotatividade (%)", {{"14.29", "", "20.00", "", ""}, "34,78", "34.78"}},
  };
  const auto unidades = Rodar("3");
  EsperarQuadro(Linhas(*unidades, "1/1", "Filial"), filial1, "level 3 subtotal");
  // Level 2 prints the same establishment so.
  const auto filiais = Rodar("2");
  EsperarQuadro(Linhas(*filiais, "1/1", ""), filial1, "level 2");
  // The units themselves see Ana's move: received by unit 02 in January.
  EXPECT_EQ(Linhas(*unidades, "1/1/02", "").at("Transferências Recebidas no Mês").meses,
            (std::vector<std::string>{"", "1.00", "", "", ""}));
}

TEST(Totais, ACompanysSubtotalAtLevels2And3PrintsItsFiguresOfLevel1) {
  const auto empresas = Rodar("1");
  EsperarQuadro(Linhas(*empresas, "1", ""), kEmpresa1, "level 1");
  for (const char* quebra : {"2", "3"}) {
    const auto execucao = Rodar(quebra);
    EsperarQuadro(Linhas(*execucao, "1", "Empresa"), kEmpresa1,
                  std::string("level ") + quebra + " subtotal");
    // Every line, the breakdowns and the costs too.
    EXPECT_EQ(Linhas(*execucao, "1", "Empresa"), Linhas(*empresas, "1", ""));
  }
  // The salaries of December to March over the salaried headcounts: (14 350 + 13 610 +
  // 13 550 + 11 950) / (6 + 7 + 6 + 5), the intern and Hélio's last day counted.
  EXPECT_EQ(Linhas(*empresas, "1", "").at("Salário Médio - por Func. Ativos").simples, "2227.50");
  EXPECT_EQ(Linhas(*empresas, "1", "").at("Salário Nominal - Func. Ativos").simples, "53460.00");
}

TEST(Totais, TheGrandTotalAddsTheCompaniesAndNeedsTwoOfThem) {
  const auto empresas = Rodar("1");
  // Company 2: Hugo, Júlio from 10 January (placed by his first location row), Íris from 3
  // March.
  const std::map<std::string, Linha> geral = {
      {"Funcionários no Primeiro Dia do Mês",
       {{"6.00", "7.00", "7.00", "6.00", "7.00"}, "6,50", "6.50"}},
      {"Admissões no Mês", {{"1.00", "1.00", "", "1.00", ""}, "3,00", "3.00"}},
      {"Demitidos no Mês", {{"", "1.00", "1.00", "", ""}, "2,00", "2.00"}},
      {"Funcionários no Ultimo dia do Mês",
       {{"7.00", "7.00", "6.00", "7.00", "7.00"}, "6,75", "6.75"}},
      {"Taxa de Rotatividade (%)", {{"7.69", "14.29", "7.69", "7.69", ""}, "37,74", "37.74"}},
  };
  EsperarQuadro(Linhas(*empresas, "", "Geral"), geral, "grand total");

  // One company, asked for by its code: no grand total.
  const auto umaEmpresa = Rodar("1", {{"pCodigoEmpresa", "1"}});
  EXPECT_TRUE(Linhas(*umaEmpresa, "", "Geral").empty());
  EXPECT_EQ(Estrutura(*umaEmpresa), (std::vector<std::string>{"Total da Empresa: 0001-Alfa"}));
}

// "Subtotais" Não: the run prints its groups' lines only, exactly as with the subtotals.
TEST(Totais, TheFormItemTurnsTheSubtotalsOff) {
  const auto com = Rodar("3");
  const auto sem = Rodar("3", {{"pSubtotais", "2"}});
  std::vector<Valores> semSubtotais;
  for (size_t i = 0; i < com->secoes.size(); ++i) {
    const Valores& v = com->secoes[i];
    if (com->numeros[i] == 11 && Valor(v, "nrwLinha") != "indicador" &&
        Valor(v, "nrwLinha") != "detalhe")
      continue;
    if (com->numeros[i] == 10 && Valor(v, "C14") == "Total Geral")
      continue;
    if (com->numeros[i] == 10 || com->numeros[i] == 11)
      semSubtotais.push_back(v);
  }
  std::vector<Valores> linhas;
  for (size_t i = 0; i < sem->secoes.size(); ++i) {
    EXPECT_TRUE(Valor(sem->secoes[i], "nrwSubtotal").empty());
    if (sem->numeros[i] == 10 || sem->numeros[i] == 11)
      linhas.push_back(sem->secoes[i]);
  }
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(linhas.size(), semSubtotais.size());
  for (size_t i = 0; i < std::min(linhas.size(), semSubtotais.size()); ++i) {
    // The rows keep their figures; the page headings may fall elsewhere.
    for (const char* nome : {"nrwTitulo", "nrwV1", "nrwV5", "nrwTotal", "nrwRegra", "C14"})
      EXPECT_EQ(Valor(linhas[i], nome), Valor(semSubtotais[i], nome)) << i << " " << nome;
  }
}

// The figures of earlier versions print as they did: no period column, turnover, subtotals
// or item of their own.
TEST(Totais, TheOriginalFiguresHaveNone) {
  const auto original = Rodar("3", {}, "2");
  ASSERT_FALSE(original->secoes.empty());
  for (size_t i = 0; i < original->secoes.size(); ++i) {
    const Valores& v = original->secoes[i];
    EXPECT_NE(original->numeros[i], 12);
    EXPECT_NE(original->numeros[i], 13);
    for (const char* nome :
         {"nrwTotal", "nrwRegra", "nrwSubtotal", "nrwColunaTotal", "C15", "R14", "pSubtotais"})
      EXPECT_FALSE(v.contains(nome)) << nome;
    EXPECT_NE(Valor(v, "nrwTipo"), "23");
    EXPECT_NE(Valor(v, "C14"), "Total Geral");
  }
}

}  // namespace
