// The costs statement month by month (corrected figures): one text per month of the period,
// the whole period's text with that month's competence restriction, and the same cost
// lines as the single statement; the original figures keep the single statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/kvrIndicadores/AggregationFixture.h"
#include "plugins/kvrIndicadores/SmallPayroll.h"

namespace {

using aggregationtest::Linhas;
using aggregationtest::Peer;

// Sets the level and criterion directly on the report, has MontarSQLs build the cost statements
// for a fixed twelve-month period, and checks the monthly list against the single statement in two
// ways. One test compares the texts; the other runs ProcessarCustos with the list filled and again
// with it emptied, and compares the rows left in cdsCustos.
class CustosPorMes : public ::testing::Test {
 protected:
  void Montar(int quebra, int criterio) {
    // MontarSQLs takes the dates as arguments but not these two, so they have to be in place
    // before the call.
    Peer::FQuebra(relatorio) = quebra;
    Peer::FCriterio(relatorio) = criterio;
    relatorio.MontarSQLs("", "", "", inicial, final);
  }

  nrwtest::FixtureDatabase db;
  std::unique_ptr<nrw::TnrwReport> host = nrwtest::MakeReport();
  TkvrIndicadores relatorio{*host};
  // Whole months, as the corrected figures take them: November 2024 to October 2025.
  const nrw::TDateTime inicial = nrw::EncodeDate(2024, 11, 1);
  const nrw::TDateTime final = nrw::EndOfTheMonth(nrw::EncodeDate(2025, 10, 1));
};

TEST_F(CustosPorMes, EachMonthIsThePeriodsTextWithThatMonthsRestriction) {
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  Montar(1, kCriterioCorrigido);
  const std::string& todo = Peer::FSQLEventoCustos(relatorio);
  const std::vector<std::string>& meses = Peer::FSQLEventoCustosMeses(relatorio);
  ASSERT_EQ(meses.size(), 12u);
  const std::string periodo = " and pc.Compet between '2024-11-01' and '2025-10-31 23:59:59.999'";
  ASSERT_NE(todo.find(periodo), std::string::npos) << todo;
  // The list is indexed from the first month of the period, so 3 is February 2025, past the turn
  // of the year and with 28 days.
  const struct {
    size_t mes;
    const char* restricao;
  } cases[] = {
      {0, " and pc.Compet between '2024-11-01' and '2024-11-30 23:59:59.999'"},
      {3, " and pc.Compet between '2025-02-01' and '2025-02-28 23:59:59.999'"},
      {11, " and pc.Compet between '2025-10-01' and '2025-10-31 23:59:59.999'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.restricao);
    std::string esperado = todo;
    esperado.replace(esperado.find(periodo), periodo.size(), c.restricao);
    EXPECT_EQ(meses[c.mes], esperado);
  }

  // Rebuilding on the same report must also drop the twelve texts left by the first call.
  Montar(1, kCriterioOriginal);
  EXPECT_TRUE(Peer::FSQLEventoCustosMeses(relatorio).empty());
}

TEST_F(CustosPorMes, MonthByMonthGivesTheCostLinesOfTheSingleStatement) {
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  for (int quebra = 1; quebra <= 3; ++quebra) {
    SCOPED_TRACE("level " + std::to_string(quebra));
    Montar(quebra, kCriterioCorrigido);
    ASSERT_EQ(Peer::FSQLEventoCustosMeses(relatorio).size(), 12u);
    relatorio.ProcessarCustos(Peer::FSQLEventoCustos(relatorio), 18);
    // Copied out as strings because the next run uses the same cdsCustos.
    const std::vector<std::string> porMes = Linhas(*Peer::cdsCustos(relatorio), quebra, "Desc");

    // With the list empty, the statement passed as argument is the one executed.
    Peer::FSQLEventoCustosMeses(relatorio).clear();
    relatorio.ProcessarCustos(Peer::FSQLEventoCustos(relatorio), 18);
    const std::vector<std::string> inteiro = Linhas(*Peer::cdsCustos(relatorio), quebra, "Desc");
    // Keeps two empty results from passing as equal.
    ASSERT_GE(inteiro.size(), 4u);
    EXPECT_EQ(porMes, inteiro);
  }
}

}  // namespace
