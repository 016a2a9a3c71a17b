// The catalogue as a row sees it: each type's title and how one month value is written,
// printed and plain, under both criteria. Values in the pt-BR settings the tests run with.
#include <gtest/gtest.h>

#include <string>

#include "plugins/kvrIndicadores/TestPeer.h"
#include "support/ReportFixture.h"

namespace {

using Peer = TkvrIndicadoresTestPeer;

class DefinirTituloTest : public ::testing::Test {
 protected:
  std::string Titulo(int criterio, int tipo) {
    Peer::FCriterio(relatorio_) = criterio;
    host_->GetParams().SetValues("C1", "(antes)");
    relatorio_.DefinirTitulo(tipo);
    return host_->GetParams().GetValues("C1");
  }

  std::unique_ptr<nrw::TnrwReport> host_ = nrwtest::MakeReport();
  TkvrIndicadores relatorio_{*host_};
};

TEST_F(DefinirTituloTest, TitlesOfEachCriterion) {
  const struct {
    int tipo;
    const char* corrigido;
    const char* original;
  } casos[] = {
      {1, "Funcionários no Primeiro Dia do Mês", "Funcionários no Primeiro Dia do Mês"},
      {12, "Funcionários em Férias", "Funcionários em Férias (Horas)"},
      {13, "Dispêndio com Pagamento de Férias", "Dispêndio com Pagamento de Férias"},
      {21, "Transferências Recebidas no Mês", "(antes)"},
      {22, "Transferências Cedidas no Mês", "(antes)"},
      {23, "Taxa de Rotatividade (%)", "(antes)"},
      // No title of its own (a band, a part kept for the ratios), or no such type: the title
      // stays.
      {9, "(antes)", "(antes)"},
      {31, "(antes)", "(antes)"},
      {0, "(antes)", "(antes)"},
      {24, "(antes)", "(antes)"},
      {-1, "(antes)", "(antes)"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.tipo);
    EXPECT_EQ(Titulo(kCriterioCorrigido, caso.tipo), caso.corrigido);
    EXPECT_EQ(Titulo(kCriterioOriginal, caso.tipo), caso.original);
  }
}

// Hours: the corrected figures write hours and minutes, the minutes rounded from the decimal
// fraction, beside the plain decimal hours; earlier versions dropped the minutes.
TEST_F(DefinirTituloTest, MonthValuesOfEachCriterion) {
  const struct {
    int criterio;
    int tipo;
    double valor;
    const char* impresso;
    const char* simples;
  } casos[] = {
      {kCriterioCorrigido, 16, 72.16, "72:10", "72.16"},
      {kCriterioCorrigido, 10, 117.65, "117:39", "117.65"},
      {kCriterioCorrigido, 10, 8, "08:00", "8"},
      {kCriterioCorrigido, 16, 0.5, "00:30", "0.5"},
      // 59,7 minutes round to the next hour.
      {kCriterioCorrigido, 16, 1.995, "02:00", "2"},
      {kCriterioCorrigido, 10, -1.5, "-01:30", "-1.5"},
      {kCriterioCorrigido, 10, 0, "", ""},
      // Type 12 counts employees with the corrected figures.
      {kCriterioCorrigido, 12, 2, "2,00", "2.00"},
      {kCriterioCorrigido, 21, 3, "3,00", "3.00"},
      {kCriterioCorrigido, 7, 1234.5, "1234,50", "1234.50"},
      {kCriterioOriginal, 16, 72.16, "72:00", "72.16"},
      {kCriterioOriginal, 10, 117.65, "118:00", "117.65"},
      {kCriterioOriginal, 12, 7480, "7480:00", "7480"},
      {kCriterioOriginal, 10, 0, "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.criterio) + " type " + std::to_string(caso.tipo) + " " +
                 std::to_string(caso.valor));
    Peer::FCriterio(relatorio_) = caso.criterio;
    EXPECT_EQ(relatorio_.ValorDoMes(caso.tipo, caso.valor), caso.impresso);
    EXPECT_EQ(relatorio_.ValorSimplesDoMes(caso.tipo, caso.valor), caso.simples);
  }
}

}  // namespace
