// ProcessarCustos: the cost line of each event (the last matching test decides), money sums
// per group, line and calendar month, and one cdsCustos row per group and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/kvrIndicadores/AggregationFixture.h"

namespace aggregationtest {
namespace {

using Linhas_t = std::vector<std::string>;

// Feeds event rows through ProcessarCustos and compares the cdsCustos rows, rendered as text, with
// the expected ones. A test fills a table, sets the grouping level, runs the step on a select over
// that table, and then calls Resultado, which reads the level again to render the group. The
// prefix grows with the level, from "1" to "1/1" to "1/1/01". T18 repeats the number passed to the
// step, and amounts appear in hundredths, so a value of 1 shows as 100.
class Custos : public AggregationTest {
 protected:
  Linhas_t Resultado() {
    return Linhas(*Peer::cdsCustos(relatorio), Peer::FQuebra(relatorio), "Desc");
  }
};

TEST_F(Custos, LastMatchingTestDecidesTheLine) {
  struct Caso {
    const char* evento;
    const char* estrut;
    const char* proced;
    const char* linha;
  };
  // The cases fix which test wins when several match. Event 5021 alone gives Proventos, but with
  // structure 98.02.01 it gives INSS. Procedure 18 gives way to structure 98.03.02, which makes
  // IRRF, while procedure 83 overrides event 5022 and makes PIS. Reordering the tests in the step
  // would change these lines.
  const std::vector<Caso> casos = {
      {"5021", "'01.01'", "0", "Proventos"},
      {"5022", "'01.01'", "0", "Vantagens"},
      {"5023", "'01.01'", "0", "Descontos"},
      {"5020", "'01.01'", "0", "Líquidos"},
      {"5021", "'98.02.01'", "0", "INSS"},
      {"5020", "'98.03.06'", "0", "IRRF"},
      {"1", "'01.01'", "18", "Salário Família"},
      {"1", "'98.03.02'", "18", "IRRF"},
      {"5021", "'98.02.06'", "82", "FGTS"},
      {"5022", "'98.03.01'", "83", "PIS"},
      {"1", "'01.01'", "83", "PIS"},
      {"1", "'98.02.04'", "82", "FGTS"},
      {"1", "'98.02.07'", "0", "Outros "},
      {"1", "'98.03.07'", "0", "Outros "},
      {"1", "'98.02.01 '", "0", "Outros "},  // structure codes compare as whole texts
      {"1", "'98.02.1'", "0", "Outros "},
      {"1", "'98.02.01.01'", "0", "Outros "},
      {"1", "null", "0", "Outros "},
  };
  std::vector<std::string> linhas;
  for (size_t i = 0; i < casos.size(); ++i) {
    // The structure code brings its own SQL quotes, which lets the last case insert a bare null.
    linhas.push_back(std::to_string(i + 1) + ", '2024-03-01', " + casos[i].evento + ", " +
                     casos[i].estrut + ", " + casos[i].proced + ", 1");
  }
  // One company per case, so each case gets a row of its own.
  Tabela("ce", "CodigoEmpresa, Compet, CodigoEvento, Codigoestrut, CodigoProced, Valor", linhas);
  Abrir(1);
  relatorio.ProcessarCustos("select * from ce", 18);
  Linhas_t esperado;
  for (size_t i = 0; i < casos.size(); ++i)
    esperado.push_back(std::to_string(i + 1) + " Desc=" + casos[i].linha + " T18 Mar=100");
  EXPECT_EQ(Resultado(), esperado);
}

TEST_F(Custos, MoneySumsPerLineAndCalendarMonthAtEveryLevel) {
  Tabela("ce",
         "CodigoEmpresa, CodigoEstab, ClassifOrgan, Compet, CodigoEvento, CodigoEstrut, "
         "CodigoProced, Valor",
         {"1, 1, '01', '2024-03-01', 900, '10.01', 0, 10.25",
          "1, 1, '01', '2024-03-01', 901, '10.02', 0, 5.50",
          "1, 1, '01', '2023-03-01', 5021, '01.01', 0, 100.10",  // March of another year
          "1, 1, '01', '2024-03-01', 5021, '01.01', 0, 200.20",
          "1, 1, '01', '2024-03-01', 5021, '01.02', 0, -0.30",  // a negative value lowers
          "1, 1, '01', '2024-04-01', 5023, '03.01', 0, -12.34"});
  db.Open();
  for (int quebra : {1, 2, 3}) {
    SCOPED_TRACE(quebra);
    Peer::FQuebra(relatorio) = quebra;
    // The step runs three times on one report. Each run has to start from an empty table, or
    // Proventos would show 60000 on the second pass.
    relatorio.ProcessarCustos("select * from ce", 18);
    const std::string grupo = quebra == 1 ? "1" : quebra == 2 ? "1/1" : "1/1/01";
    // Outros is 10.25 + 5.50 = 15.75, shown as 1575. Proventos is 100.10 + 200.20 - 0.30 = 300.00,
    // with March 2023 and March 2024 in the same column. The second blank after "Outros" belongs
    // to the expected text, because the line's name itself ends in one.
    EXPECT_EQ(Resultado(), (Linhas_t{grupo + " Desc=Descontos T18 Abr=-1234",
                                     grupo + " Desc=Outros  T18 Mar=1575",
                                     grupo + " Desc=Proventos T18 Mar=30000"}));
  }
}

// Establishment 1 ends on the line Outros and establishment 2 begins on it. A step that looked
// only for a change of line would add 2 and 3 into one row, so a change of group must also start a
// new one.
TEST_F(Custos, ConsecutiveGroupsWithTheSameLineGetRowsOfTheirOwn) {
  Tabela("ce",
         "CodigoEmpresa, CodigoEstab, Compet, CodigoEvento, CodigoEstrut, CodigoProced, Valor",
         {"1, 1, '2024-03-01', 5020, '', 0, 1", "1, 1, '2024-03-01', 900, '', 0, 2",
          "1, 2, '2024-03-01', 900, '', 0, 3", "1, 2, '2024-04-01', 900, '', 0, 4",
          "1, 2, '2024-04-01', 900, '', 83, 5"});
  Abrir(2);
  relatorio.ProcessarCustos("select * from ce", 18);
  // Establishment 1 has no PIS row; rows follow the text order of Desc.
  EXPECT_EQ(Resultado(),
            (Linhas_t{"1/1 Desc=Líquidos T18 Mar=100", "1/1 Desc=Outros  T18 Mar=200",
                      "1/2 Desc=Outros  T18 Mar=300 Abr=400", "1/2 Desc=PIS T18 Abr=500"}));
}

TEST_F(Custos, LinesOfAGroupFollowTheTextOrderOfDesc) {
  std::vector<std::string> linhas;
  // Each fragment fills event, structure and procedure, and each yields a different line. They are
  // inserted out of alphabetical order, so the order of the result can't come from the input.
  for (const char* evento :
       {"5021, '', 0", "5022, '', 0", "5023, '', 0", "5020, '', 0", "1, '', 18", "1, '98.02.03', 0",
        "1, '98.03.03', 0", "1, '', 82", "1, '', 83", "1, '', 0"}) {
    linhas.push_back(std::string("7, '2024-01-01', ") + evento + ", 1");
  }
  Tabela("ce", "CodigoEmpresa, Compet, CodigoEvento, CodigoEstrut, CodigoProced, Valor", linhas);
  Abrir(1);
  relatorio.ProcessarCustos("select * from ce", 18);
  Linhas_t ordem;
  // The cut starts at the blank before T18, which leaves the blank that ends "Outros " in place.
  for (const std::string& linha : Resultado())
    ordem.push_back(linha.substr(0, linha.find(" T18")));
  EXPECT_EQ(ordem, (Linhas_t{"7 Desc=Descontos", "7 Desc=FGTS", "7 Desc=INSS", "7 Desc=IRRF",
                             "7 Desc=Líquidos", "7 Desc=Outros ", "7 Desc=PIS", "7 Desc=Proventos",
                             "7 Desc=Salário Família", "7 Desc=Vantagens"}));
}

TEST_F(Custos, NoRowsLeavesTheTableCreatedAndEmpty) {
  Tabela("ce", "CodigoEmpresa, Compet, CodigoEvento, CodigoEstrut, CodigoProced, Valor", {});
  Abrir(1);
  relatorio.ProcessarCustos("select * from ce", 18);
  // Stops the test here if the table was not created, since the next lines dereference it.
  ASSERT_NE(Peer::cdsCustos(relatorio), nullptr);
  EXPECT_TRUE(Peer::cdsCustos(relatorio)->IsEmpty());
  EXPECT_EQ(Peer::cdsCustos(relatorio)->FieldIndex("Desc"), 14);
}

}  // namespace
}  // namespace aggregationtest
