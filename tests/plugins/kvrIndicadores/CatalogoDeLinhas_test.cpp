// The rule of the period of each kind of line: a flow's months summed, a stock's averaged over
// the months with payroll only, a ratio recomputed from its parts (a part the group lacks
// counting 0, a zero denominator leaving it blank); and the same rules written down for a
// spreadsheet.
#include "printing/CatalogoDeLinhas.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

using kvrCatalogo::TFiguras;
using kvrCatalogo::TPeriodo;

// Four months; the payroll of the third is not calculated.
TPeriodo Periodo() {
  TPeriodo periodo;
  periodo.meses = 4;
  periodo.comFolha = {true, true, false, true};
  return periodo;
}

struct Grupo {
  std::map<int, TFiguras> linhas;
  kvrCatalogo::TPartes Partes() const {
    return [this](int tipo) -> const TFiguras* {
      const auto achou = linhas.find(tipo);
      return achou != linhas.end() ? &achou->second : nullptr;
    };
  }
};

TEST(CatalogoDeLinhas, ThePeriodFigureOfEachKindOfLine) {
  Grupo grupo;
  // Months after the period's four hold nothing of it.
  grupo.linhas[1] = {10, 12, 11, 14, 99};   // first day
  grupo.linhas[2] = {1, 0, 3, 0, 99};       // admissions
  grupo.linhas[3] = {0, 2, 0, 1, 99};       // dismissals
  grupo.linhas[4] = {12, 11, 14, 13, 99};   // last day
  grupo.linhas[7] = {3000, 3300, 0, 1500};  // salaries
  grupo.linhas[kvrCatalogo::kParteFuncionariosComSalario] = {2, 3, 0, 1};
  struct Caso {
    int tipo;
    std::optional<double> esperado;
  } const casos[] = {
      {2, 4.0},                   // 1 + 0 + 3 + 0
      {1, (10 + 12 + 14) / 3.0},  // the third month has no payroll
      {4, (12 + 11 + 13) / 3.0},
      {8, 7800.0 / 6},  // the salaries over the salaried headcount
      // ((4 + 3) / 2) / ((12 + 12) / 2) x 100
      {kvrCatalogo::kTipoRotatividade, 7.0 / 24 * 100},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.tipo);
    const kvrCatalogo::TLinha* linha = kvrCatalogo::Linha(caso.tipo);
    ASSERT_NE(linha, nullptr);
    const TFiguras meses =
        grupo.linhas.count(caso.tipo) != 0 ? grupo.linhas.at(caso.tipo) : TFiguras{};
    const std::optional<double> figura =
        kvrCatalogo::FiguraDoPeriodo(*linha, meses, Periodo(), grupo.Partes());
    ASSERT_EQ(figura.has_value(), caso.esperado.has_value());
    EXPECT_NEAR(*figura, *caso.esperado, 1e-9);
  }
}

TEST(CatalogoDeLinhas, BlankWhereNoMonthCountsOrTheDenominatorIsZero) {
  TPeriodo semFolha;
  semFolha.meses = 3;
  const Grupo vazio;
  const TFiguras quadro = {5, 5, 5};
  EXPECT_FALSE(
      kvrCatalogo::FiguraDoPeriodo(*kvrCatalogo::Linha(4), quadro, semFolha, vazio.Partes()));
  // Admissions without any headcount: the turnover has no denominator.
  Grupo soAdmissoes;
  soAdmissoes.linhas[2] = {1, 0, 0};
  const kvrCatalogo::TLinha& rotatividade = *kvrCatalogo::Linha(kvrCatalogo::kTipoRotatividade);
  EXPECT_FALSE(kvrCatalogo::FiguraDoPeriodo(rotatividade, {}, Periodo(), soAdmissoes.Partes()));
  EXPECT_FALSE(kvrCatalogo::RazaoDoMes(rotatividade, soAdmissoes.Partes(), 0));
  // A headcount without moves: a turnover of 0, and a part the group lacks counts 0.
  Grupo soQuadro;
  soQuadro.linhas[4] = {8, 8, 8};
  EXPECT_EQ(kvrCatalogo::RazaoDoMes(rotatividade, soQuadro.Partes(), 1), 0.0);
}

TEST(CatalogoDeLinhas, TheRuleWrittenForASpreadsheet) {
  Grupo grupo;
  grupo.linhas[kvrCatalogo::kParteFuncionariosComSalario] = {2, 3, 0, 1};
  TPeriodo nenhum;
  nenhum.meses = 2;
  struct Caso {
    int tipo;
    TPeriodo periodo;
    const char* regra;
  } const casos[] = {
      {2, Periodo(), "soma"},
      {18, Periodo(), "soma"},
      {4, Periodo(), "media:1,2,4"},
      {9, nenhum, "media:"},
      // The salaried headcount prints no line: its figure stands in the formula.
      {8, Periodo(), "razao:t7/6"},
      {kvrCatalogo::kTipoRotatividade, Periodo(), "razao:t2+t3/t1+t4*100"},
  };
  for (const Caso& caso : casos) {
    EXPECT_EQ(
        kvrCatalogo::RegraDoPeriodo(*kvrCatalogo::Linha(caso.tipo), caso.periodo, grupo.Partes()),
        caso.regra)
        << caso.tipo;
  }
}

}  // namespace
