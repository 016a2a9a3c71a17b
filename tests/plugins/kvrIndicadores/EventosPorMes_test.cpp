// The statements over the calculation events month by month (corrected figures): the
// salaries, salary bands, absence and overtime hours, costs and partners each have one text
// per month of the period, the whole period's text with that month's competence
// restriction, and give the same figures as the single statement; the original figures
// keep the single statements.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plugins/kvrIndicadores/AggregationFixture.h"
#include "plugins/kvrIndicadores/SmallPayroll.h"

namespace {

using aggregationtest::Linhas;
using aggregationtest::Peer;

// A statement over the calculation events: its whole period's text, its months, and the
// figures that aggregating it writes, one line per row of its work table.
struct PorMes {
  const char* nome;
  std::string& (*todo)(TkvrIndicadores&);
  std::vector<std::string>& (*meses)(TkvrIndicadores&);
  std::function<std::vector<std::string>(TkvrIndicadores&, int AQuebra)> figuras;
};

// The indicator types of cdsPrincipal that `ATipos` write, and the parts they keep beside
// them in cdsPartes, as Linhas shows them.
std::vector<std::string> Principal(TkvrIndicadores& r, int AQuebra,
                                   const std::vector<int>& ATipos) {
  for (auto* tabela : {&Peer::cdsPrincipal(r), &Peer::cdsPartes(r)}) {
    r.CriarTabela(*tabela, ";Tipo", 1);
    (*tabela)->CreateDataSet();
  }
  for (int tipo : ATipos)
    r.ProcessarIndicador(tipo);
  std::vector<std::string> linhas = Linhas(*Peer::cdsPrincipal(r), AQuebra);
  for (std::string& parte : Linhas(*Peer::cdsPartes(r), AQuebra))
    linhas.push_back("parte " + std::move(parte));
  return linhas;
}

const std::vector<PorMes>& Casos() {
  static const std::vector<PorMes> casos = {
      {"salários (7, 8)", &Peer::FSQLSalarios, &Peer::FSQLSalariosMeses,
       [](TkvrIndicadores& r, int q) { return Principal(r, q, {7}); }},
      {"faixas salariais (9)", &Peer::FSQLFaixaSalarial, &Peer::FSQLFaixaSalarialMeses,
       [](TkvrIndicadores& r, int q) {
         r.ProcessarFaixas(Peer::cdsFaixasSal(r), 9);
         return Linhas(*Peer::cdsFaixasSal(r), q, "Faixa");
       }},
      {"horas de faltas (10, 11)", &Peer::FSQLHoraFaltas, &Peer::FSQLHoraFaltasMeses,
       [](TkvrIndicadores& r, int q) {
         return Principal(r, q, {10, 11});
       }},
      {"horas extras (16, 17)", &Peer::FSQLHoraExtras, &Peer::FSQLHoraExtrasMeses,
       [](TkvrIndicadores& r, int q) {
         return Principal(r, q, {16, 17});
       }},
      {"custos (18)", &Peer::FSQLEventoCustos, &Peer::FSQLEventoCustosMeses,
       [](TkvrIndicadores& r, int q) {
         r.ProcessarCustos(Peer::FSQLEventoCustos(r), 18);
         return Linhas(*Peer::cdsCustos(r), q, "Desc");
       }},
      {"sócios (19, 20)", &Peer::FSQLSocios, &Peer::FSQLSociosMeses,
       [](TkvrIndicadores& r, int q) { return Principal(r, q, {20}); }},
  };
  return casos;
}

class EventosPorMes : public ::testing::Test {
 protected:
  void Montar(int quebra, int criterio) {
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

TEST_F(EventosPorMes, EachMonthIsThePeriodsTextWithThatMonthsRestriction) {
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  const std::string periodo = " and pc.Compet between '2024-11-01' and '2025-10-31 23:59:59.999'";
  const struct {
    size_t mes;
    const char* restricao;
  } meses[] = {
      {0, " and pc.Compet between '2024-11-01' and '2024-11-30 23:59:59.999'"},
      {3, " and pc.Compet between '2025-02-01' and '2025-02-28 23:59:59.999'"},
      {11, " and pc.Compet between '2025-10-01' and '2025-10-31 23:59:59.999'"},
  };
  for (const PorMes& caso : Casos()) {
    SCOPED_TRACE(caso.nome);
    Montar(1, kCriterioCorrigido);
    const std::string& todo = caso.todo(relatorio);
    const std::vector<std::string>& textos = caso.meses(relatorio);
    ASSERT_EQ(textos.size(), 12u);
    ASSERT_NE(todo.find(periodo), std::string::npos) << todo;
    for (const auto& m : meses) {
      SCOPED_TRACE(m.restricao);
      std::string esperado = todo;
      esperado.replace(esperado.find(periodo), periodo.size(), m.restricao);
      EXPECT_EQ(textos[m.mes], esperado);
    }

    Montar(1, kCriterioOriginal);
    EXPECT_TRUE(caso.meses(relatorio).empty());
  }
}

TEST_F(EventosPorMes, MonthByMonthGivesTheFiguresOfTheSingleStatement) {
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  for (const PorMes& caso : Casos()) {
    for (int quebra = 1; quebra <= 3; ++quebra) {
      SCOPED_TRACE(std::string(caso.nome) + ", level " + std::to_string(quebra));
      Montar(quebra, kCriterioCorrigido);
      ASSERT_EQ(caso.meses(relatorio).size(), 12u);
      const std::vector<std::string> porMes = caso.figuras(relatorio, quebra);

      caso.meses(relatorio).clear();
      const std::vector<std::string> inteiro = caso.figuras(relatorio, quebra);
      ASSERT_GE(inteiro.size(), 2u);
      EXPECT_EQ(porMes, inteiro);
    }
  }
}

}  // namespace
