// ProcessarFaixas: age bands against the emission date, salary bands in multiples of the
// first row's minimum wage (the original figures) or of each company's and competence's
// (the corrected ones), band keys, both limits included, limits read lazily and strictly,
// and one band-table row per group and band key.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "plugins/kvrIndicadores/AggregationFixture.h"

namespace aggregationtest {
namespace {

using Linhas_t = std::vector<std::string>;

// Runs ProcessarFaixas on age and salary statements and compares the band tables as text. The
// limits, the statement and, for ages, the emission date must be set before the step runs. It then
// tries each row's age, or its salary divided by a minimum wage, against four bands in order. The
// first band that fits gives a key of two-digit limits such as 00-17, and a row that fits none
// gets an empty key. Rows are counted, not summed, per group, key and month, and one row shows as
// 100.
class Faixas : public AggregationTest {
 protected:
  // Parameters are numbered from 1 and taken in pairs, lower limit then upper. The list 18, 25,
  // 26, 40 sets pFaixaId1 to pFaixaId4 and describes the bands 18-25 and 26-40.
  void Limites(const std::string& prefixo, const std::vector<std::string>& valores) {
    for (size_t i = 0; i < valores.size(); ++i)
      Parametro(prefixo + std::to_string(i + 1), valores[i]);
  }
  Linhas_t Idade() {
    return Linhas(*Peer::cdsFaixasid(relatorio), Peer::FQuebra(relatorio), "Faixa");
  }
  Linhas_t Salario() {
    return Linhas(*Peer::cdsFaixasSal(relatorio), Peer::FQuebra(relatorio), "Faixa");
  }
};

// Birth dates for ages at the emission date 15/01/2026.
const std::vector<std::pair<int, std::string>> kNascimentos = {
    {17, "'2008-06-01'"}, {18, "'2008-01-15'"}, {25, "'2001-01-10'"}, {26, "'2000-01-10'"},
    {40, "'1985-06-01'"}, {41, "'1984-06-01'"}, {60, "'1965-06-01'"}, {61, "'1964-06-01'"}};

// The person born on 15/01/2008 turns 18 on the emission date itself and already counts as 18. The
// ages 18 and 25 fill the first band, 26 and 40 the second, 41 the third and 60 the fourth, so
// every limit tested belongs to its band. The value column holds the age, yet each row adds 100,
// which shows that it is not summed.
TEST_F(Faixas, AgeBandsIncludeBothLimitsAndTheFirstBandWins) {
  std::vector<std::string> linhas;
  for (const auto& [idade, nascimento] : kNascimentos)
    linhas.push_back("1, '2024-03-01', '2000-01-01', " + nascimento + ", " + std::to_string(idade));
  linhas.push_back("1, '2024-03-01', '2000-01-01', null, 1");  // no birth date: date zero
  Tabela("idade", "CodigoEmpresa, Compet, DataAdm, DataNasc, Valor", linhas);
  Abrir(1);
  Peer::FSQLIdade(relatorio) = "select * from idade";
  Parametro("pDataEmissao", "15/01/2026");
  Limites("pFaixaId", {"18", "25", "25", "40", "41", "50", "51", "60"});
  relatorio.ProcessarFaixas(Peer::cdsFaixasid(relatorio), 6);
  // 17, 61 and the missing birth date are in no band; 25 goes to the first band.
  EXPECT_EQ(Idade(),
            (Linhas_t{"1 Faixa= T6 Mar=300", "1 Faixa=18-25 T6 Mar=200", "1 Faixa=25-40 T6 Mar=200",
                      "1 Faixa=41-50 T6 Mar=100", "1 Faixa=51-60 T6 Mar=100"}));
}

TEST_F(Faixas, EmissionDateThatIsNotADateCountsEveryoneInNoBand) {
  Tabela("idade", "CodigoEmpresa, Compet, DataNasc",
         {"1, '2024-03-01', '1990-05-05'", "1, '2023-03-01', '2000-05-05'"});
  Abrir(1);
  Peer::FSQLIdade(relatorio) = "select * from idade";
  // These bands cover 0 to 130 without a gap, so nearly any age worked out by mistake would land
  // in one. The empty key therefore shows that no age was used.
  Limites("pFaixaId", {"0", "17", "18", "99", "100", "120", "121", "130"});
  for (const char* emissao : {"", "31/02/2026", "amanhã"}) {
    SCOPED_TRACE(emissao);
    Parametro("pDataEmissao", emissao);
    relatorio.ProcessarFaixas(Peer::cdsFaixasid(relatorio), 6);
    EXPECT_EQ(Idade(), (Linhas_t{"1 Faixa= T6 Mar=200"}));
  }
}

// The band 18-65 ends one group and begins the next twice: from 1/1 to 1/2, and from 1/2 to 2/2,
// where only the company changes. Each time a new row must start, so the comparison has to cover
// the whole group as well as the key.
TEST_F(Faixas, ConsecutiveGroupsWithTheSameBandKeyGetRowsOfTheirOwn) {
  Tabela("idade", "CodigoEmpresa, CodigoEstab, Compet, DataNasc",
         {"1, 1, '2024-03-01', '2008-06-01'", "1, 1, '2024-04-01', '1990-01-01'",
          "1, 2, '2024-03-01', '1990-01-01'", "1, 2, '2024-03-01', '1991-01-01'",
          "2, 2, '2024-05-01', '1990-01-01'"});
  Abrir(2);
  Peer::FSQLIdade(relatorio) = "select * from idade";
  Parametro("pDataEmissao", "15/01/2026");
  Limites("pFaixaId", {"0", "17", "18", "65", "66", "70", "71", "80"});
  relatorio.ProcessarFaixas(Peer::cdsFaixasid(relatorio), 6);
  EXPECT_EQ(Idade(), (Linhas_t{"1/1 Faixa=00-17 T6 Mar=100", "1/1 Faixa=18-65 T6 Abr=100",
                               "1/2 Faixa=18-65 T6 Mar=200", "2/2 Faixa=18-65 T6 Mai=100"}));
}

TEST_F(Faixas, BadLimitFailsOnlyWhenARowReachesItsBand) {
  struct Caso {
    const char* nome;
    std::vector<std::string> limites;
    std::vector<int> idades;
    bool falha;
  };
  // Limits are converted only when a row gets to their band. Ages 20 and 18 stop at 18-25 and
  // never meet the "x", while 30 goes on to band 2 and fails. Age 17 tries all four bands and
  // fails on "6,5" although it is already below 51, so a band's upper limit is read even when its
  // lower one rules the row out. Blanks inside a number and decimals are refused.
  const std::vector<Caso> casos = {
      {"rows taken by the first band",
       {"18", "25", "26", "x", "41", "50", "51", "60"},
       {20, 18},
       false},
      {"a row reaches band 2", {"18", "25", "26", "x", "41", "50", "51", "60"}, {20, 30}, true},
      {"band 4 limit, rows in band 3",
       {"18", "25", "26", "40", "41", "50", "51", "6,5"},
       {45},
       false},
      {"band 4 limit, row in no band",
       {"18", "25", "26", "40", "41", "50", "51", "6,5"},
       {17},
       true},
      {"first limit, first row", {"1 8", "25", "26", "40", "41", "50", "51", "60"}, {20}, true},
      {"empty limit", {"18", "25", "", "40", "41", "50", "51", "60"}, {19, 22}, false},
  };
  std::vector<std::string> linhas;
  for (size_t i = 0; i < casos.size(); ++i) {
    for (int idade : casos[i].idades) {
      // A birthday on 1 January has passed by the emission date of 15 January 2026, so the year's
      // difference is the exact age: 20 gives 2006-01-01.
      linhas.push_back(std::to_string(i) + ", '2024-03-01', '" + std::to_string(2026 - idade) +
                       "-01-01'");
    }
  }
  Tabela("idade", "Caso, Compet, DataNasc", linhas);
  Abrir(1);
  Parametro("pDataEmissao", "15/01/2026");
  for (size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(casos[i].nome);
    Limites("pFaixaId", casos[i].limites);
    // All cases share one table. The filter picks the rows of this case, and the constant company
    // puts them in one group.
    Peer::FSQLIdade(relatorio) =
        "select 1 as CodigoEmpresa, Compet, DataNasc from idade where Caso = " + std::to_string(i);
    // The type checked is the conversion error itself, so a failure of another kind, such as a
    // refused statement, would not satisfy the test.
    if (casos[i].falha)
      EXPECT_THROW(relatorio.ProcessarFaixas(Peer::cdsFaixasid(relatorio), 6), nrw::EConvertError);
    else
      EXPECT_NO_THROW(relatorio.ProcessarFaixas(Peer::cdsFaixasid(relatorio), 6));
  }
}

// Adds the tables that the minimum-wage lookup joins, for the tests that measure salaries under
// the original criterion.
class FaixasSalariais : public Faixas {
 protected:
  // The calculation periods are fixed: for company 1, period 10 is March and 11 is April, and for
  // company 2, period 20 is March. A wage row "1, 10, 0, 5015, 1000" thus makes 1000 the minimum
  // wage of company 1 in March. Event 5015 marks the minimum wage, and rows of other events are
  // ignored.
  void MinimosEFolha(const std::vector<std::string>& minimos,
                     const std::vector<std::string>& salarios) {
    Tabela("PeriodoCalculo", "CodigoEmpresa, CodigoPerCalculo, Compet",
           {"1, 10, '2024-03-01'", "1, 11, '2024-04-01'", "2, 20, '2024-03-01'"});
    Tabela("CalculoEvento",
           "CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr, CodigoEvento, ValorEvento", minimos);
    Tabela("fs", "CodigoEmpresa, Compet, CodigoFuncContr, Valor", salarios);
  }
};

TEST_F(FaixasSalariais, RatioUsesTheFirstRowsMinimumWageForEveryRow) {
  // Every salary is divided by 1000, the wage of the first row's company and month. The April
  // salary of 3000 gives 3 and falls in 02-03, where April's own wage of 5000 would give 0.6 and
  // the band 00-01. Company 2's 3000 also gives 3, where its own 2000 would give 1.5 and no band.
  MinimosEFolha({"1, 10, 0, 5015, 1000", "1, 11, 0, 5015, 5000", "2, 20, 0, 5015, 2000",
                 "1, 10, 7, 5002, 1000"},
                {"1, '2024-03-01', 1, 1000", "1, '2024-03-01', 2, 1500", "1, '2024-04-01', 3, 3000",
                 "2, '2024-03-01', 4, 3000"});
  nrw::Connection& conexao = db.Open();
  Peer::FQuebra(relatorio) = 1;
  Peer::FCriterio(relatorio) = kCriterioOriginal;
  std::vector<nrw::StatementTrace> executadas;
  // Set after opening and before the step, so the list holds only what the step executes.
  conexao.SetTrace([&](const nrw::StatementTrace& s) { executadas.push_back(s); });
  Peer::FSQLFaixaSalarial(relatorio) = "select * from fs";
  Limites("pFaixaSal", {"0", "1", "2", "3", "4", "5", "6", "10"});
  relatorio.ProcessarFaixas(Peer::cdsFaixasSal(relatorio), 9);
  // 1.5 lies between bands; April and company 2 are measured in company 1's March wage.
  EXPECT_EQ(Salario(), (Linhas_t{"1 Faixa= T9 Mar=100", "1 Faixa=00-01 T9 Mar=100",
                                 "1 Faixa=02-03 T9 Abr=100", "2 Faixa=02-03 T9 Mar=100"}));
  // Has to stop the test on a wrong count, because the next checks index the second entry.
  ASSERT_EQ(executadas.size(), 2u);  // the statement and one lookup
  EXPECT_EQ(executadas[1].sql,
            " select ce.CodigoEmpresa, ce.ValorEvento from CalculoEvento ce join PeriodoCalculo p "
            "on (p.CodigoEmpresa = ce.CodigoEmpresa and p.CodigoPerCalculo = ce.CodigoPerCalculo) "
            "where p.Compet = :pCompet and ce.CodigoEvento = 5015 and ce.CodigoEmpresa = "
            ":pCodigoEmpresa ");
  EXPECT_EQ(executadas[1].params, (std::vector<std::pair<std::string, std::string>>{
                                      {"pCompet", "2024-03-01"}, {"pCodigoEmpresa", "1"}}));
}

TEST_F(FaixasSalariais, RatioOnASharedLimitGoesToTheFirstBand) {
  // The wage has cents, so the ratios must come out exact: 3001.50 / 1000.50 is 3 and 5002.50 /
  // 1000.50 is 5. The 3 is a limit of two bands and goes to 01-03, together with the ratio 1. One
  // cent more than five wages, 5002.51, is already outside 03-05 and lands in no band.
  MinimosEFolha({"1, 10, 0, 5015, 1000.50"},
                {"1, '2024-03-01', 1, 3001.50", "1, '2024-03-01', 2, 1000.50",
                 "1, '2024-03-01', 3, 5002.50", "1, '2024-03-01', 4, 5002.51"});
  Abrir(1);
  Peer::FSQLFaixaSalarial(relatorio) = "select * from fs";
  Limites("pFaixaSal", {"1", "3", "3", "5", "6", "7", "8", "9"});
  relatorio.ProcessarFaixas(Peer::cdsFaixasSal(relatorio), 9);
  EXPECT_EQ(Salario(), (Linhas_t{"1 Faixa= T9 Mar=100", "1 Faixa=01-03 T9 Mar=200",
                                 "1 Faixa=03-05 T9 Mar=100"}));
}

TEST_F(FaixasSalariais, WithoutMinimumWageEveryRowIsInNoBand) {
  // No event 5015 in March for company 1 (only April), and zero for company 2.
  for (const std::vector<std::string>& minimos : {std::vector<std::string>{"1, 11, 0, 5015, 1000"},
                                                  std::vector<std::string>{"1, 10, 0, 5015, 0"}}) {
    SCOPED_TRACE(minimos[0]);
    // Each pass has a database of its own, so the wage row of one doesn't serve the other.
    nrwtest::FixtureDatabase base(false);
    base.Exec("create table PeriodoCalculo (CodigoEmpresa, CodigoPerCalculo, Compet)");
    base.Exec("insert into PeriodoCalculo values (1, 10, '2024-03-01'), (1, 11, '2024-04-01')");
    base.Exec(
        "create table CalculoEvento (CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr, "
        "CodigoEvento, ValorEvento)");
    base.Exec("insert into CalculoEvento values (" + minimos[0] + ")");
    base.Exec("create table fs (CodigoEmpresa, Compet, Valor)");
    base.Exec("insert into fs values (1, '2024-03-01', 1500), (1, '2024-04-01', 900)");
    base.Open();
    Peer::FQuebra(relatorio) = 1;
    Peer::FCriterio(relatorio) = kCriterioOriginal;
    Peer::FSQLFaixaSalarial(relatorio) = "select * from fs";
    // Not whole numbers: never read, since no row is classified.
    Limites("pFaixaSal", {"x", "1", "2", "3", "4", "5", "6", "7"});
    relatorio.ProcessarFaixas(Peer::cdsFaixasSal(relatorio), 9);
    // The second pass has a March wage of zero for company 1, which counts as having none instead
    // of being used as a divisor. In the first pass April does have a wage of 1000, but April's
    // row stays without a band, because the first row's month decides for the whole statement.
    EXPECT_EQ(Salario(), (Linhas_t{"1 Faixa= T9 Mar=100 Abr=100"}));
  }
}

TEST_F(FaixasSalariais, CorrectedRatioUsesItsCompanysMinimumWageOfItsCompetenceOrTheLatestBefore) {
  // Company 1's minimum wage is 1000 in March and 5000 in May, none in April; company 2's is
  // 2000 from March; company 3 has none.
  Tabela("sm", "CodigoEmpresa, Compet, ValorEvento",
         {"1, '2024-03-01', 1000", "1, '2024-05-01', 5000", "2, '2024-03-01', 2000"});
  Tabela("fs", "CodigoEmpresa, Compet, CodigoFuncContr, Valor",
         {"1, '2024-03-01', 1, 2500", "1, '2024-04-01', 1, 2500", "1, '2024-05-01', 1, 2500",
          "2, '2024-03-01', 2, 2500", "2, '2024-06-01', 2, 5000", "3, '2024-03-01', 3, 2500"});
  // Under this criterion the wages come from the statement in FSQLSalarioMinimo. The tables of the
  // original lookup are not created in this test, so falling back to that lookup would raise an
  // error.
  Abrir(1, kCriterioCorrigido);
  Peer::FSQLSalarioMinimo(relatorio) = "select * from sm order by 1, 2";
  Peer::FSQLFaixaSalarial(relatorio) = "select * from fs";
  // The gap between 1 and 2 leaves company 2's March ratio of 1.25 without a band, so its empty
  // key has a different cause from company 3's, which has no wage at all. April must look back to
  // March: with May's wage of 5000 its ratio would be 0.5 and it would join 00-01.
  Limites("pFaixaSal", {"0", "1", "2", "3", "4", "10", "11", "20"});
  relatorio.ProcessarFaixas(Peer::cdsFaixasSal(relatorio), 9);
  // 2.5 minimum wages in March and, by March's wage, in April; 0.5 in May. Company 2: 1.25
  // in March, 2.5 in June by March's wage. Company 3 has no minimum wage: no band.
  EXPECT_EQ(Salario(),
            (Linhas_t{"1 Faixa=00-01 T9 Mai=100", "1 Faixa=02-03 T9 Mar=100 Abr=100",
                      "2 Faixa= T9 Mar=100", "2 Faixa=02-03 T9 Jun=100", "3 Faixa= T9 Mar=100"}));
}

TEST_F(Faixas, NoRowsLeavesTheBandTableCreatedAndEmpty) {
  // No minimum-wage tables at all: a lookup would fail.
  Tabela("fs", "CodigoEmpresa, CodigoEstab, Compet, Valor", {});
  Abrir(2);
  Peer::FSQLFaixaSalarial(relatorio) = Peer::FSQLIdade(relatorio) = "select * from fs";
  // The minimum wage is looked up for the first row, so an empty statement must finish without
  // asking for it.
  relatorio.ProcessarFaixas(Peer::cdsFaixasSal(relatorio), 9);
  relatorio.ProcessarFaixas(Peer::cdsFaixasid(relatorio), 6);
  // Both tables are checked after both runs, so filling one must leave the other in place.
  for (auto* tabela : {Peer::cdsFaixasSal(relatorio).get(), Peer::cdsFaixasid(relatorio).get()}) {
    ASSERT_NE(tabela, nullptr);
    EXPECT_TRUE(tabela->IsEmpty());
    EXPECT_EQ(tabela->FieldIndex("Faixa"), 2);
    EXPECT_EQ(tabela->FieldIndex("Tipo"), 15);
  }
}

}  // namespace
}  // namespace aggregationtest
