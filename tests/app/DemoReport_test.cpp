// The report of the default demo database for 2025, as the README's main command prints it:
// every indicator row and every breakdown is there, in pt-BR and in en-US; and a filter of
// thousands of codes prints the report of the short filter that names the same units.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/DemoDatabaseSuite.h"
#include "app/NrwProcess.h"

namespace nrwtest {
namespace {

struct PrintedReport {
  std::set<std::string> rowTitles;  // C1 of every indicator row
  std::vector<std::string> months;  // R2.. of the first heading
  std::vector<std::string> values;  // every month value of the rows
};

PrintedReport PrintReport(const std::string& database, const std::string& locale,
                          const std::string& criterio = "1") {
  const ProcessResult result =
      RunNrw({"run", "--db", database, "--locale", locale, "--today", "2026-01-15", "--format",
              "jsonl", "-p", "pDataInicial=2025-01-01", "-p", "pDataFinal=2025-12-31", "-p",
              "pCriterio=" + criterio});
  EXPECT_EQ(result.status, 0) << result.err;
  PrintedReport report;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json section = nlohmann::json::parse(line);
    const nlohmann::json& values = section["values"];
    if (section["section"] == 11) {
      report.rowTitles.insert(values.value("C1", ""));
      for (int column = 2; column <= 13; ++column) {
        const std::string value = values.value("C" + std::to_string(column), "");
        if (!value.empty())
          report.values.push_back(value);
      }
    }
    if (section["section"] == 8 && report.months.empty()) {
      for (int column = 2; column <= 13; ++column)
        report.months.push_back(values.value("R" + std::to_string(column), ""));
    }
  }
  return report;
}

class DemoReport : public DemoDatabaseSuite {};

// The rows of both criteria.
constexpr const char* kEveryCriterion[] = {"Funcionários no Primeiro Dia do Mês",
                                           "Admissões no Mês",
                                           "Demitidos no Mês",
                                           "Funcionários no Ultimo dia do Mês",
                                           "Sexo - Masculino ",
                                           "Sexo - Feminino  ",
                                           "Sem Faixa Etária ",
                                           "Faixa Etária 00 - 17",
                                           "Faixa Etária 18 - 25",
                                           "Faixa Etária 26 - 40",
                                           "Faixa Etária 41 - 99",
                                           "Salário Nominal - Func. Ativos",
                                           "Salário Médio - por Func. Ativos",
                                           "Faixa Salarial   00 - 01",
                                           "Faixa Salarial   01 - 03",
                                           "Faixa Salarial   03 - 10",
                                           "Faixa Salarial   10 - 99",
                                           "Horas Faltas no Mês",
                                           "Valor das horas Faltas no Mês",
                                           "Dispêndio com Pagamento de Férias",
                                           "Func. em Auxílio Doença/Ac Trabalho",
                                           "Func. Afastados s/ Ônus para Empresa",
                                           "Horas Extras no Mês",
                                           "Valor das Horas Extras no Mês",
                                           "Proventos",
                                           "Vantagens",
                                           "Descontos",
                                           "Líquidos",
                                           "Salário Família",
                                           "INSS",
                                           "IRRF",
                                           "FGTS",
                                           "PIS",
                                           "Outros ",
                                           "Sócios Ativos",
                                           "Pró-Labore"};

TEST_F(DemoReport, EveryIndicatorRowAndBreakdownIsPrinted) {
  // The rows whose titles or labels differ between the criteria.
  const std::map<std::string, std::vector<std::string>> ownRows = {
      {"1", {"Funcionários em Férias", "Sexo - Não Informado"}},
      {"2", {"Funcionários em Férias (Horas)"}},
  };
  for (const auto& [criterio, own] : ownRows) {
    SCOPED_TRACE("criterion " + criterio);
    const PrintedReport report = PrintReport(Database(), "pt-BR", criterio);
    std::vector<std::string> expected(own);
    expected.insert(expected.end(), std::begin(kEveryCriterion), std::end(kEveryCriterion));
    for (const std::string& title : expected)
      EXPECT_TRUE(report.rowTitles.count(title)) << "no row \"" << title << "\"";
    EXPECT_EQ(report.months.front(), "janeiro");
    EXPECT_EQ(report.months.back(), "dezembro");
  }
}

TEST_F(DemoReport, EnglishLocaleUsesItsMonthNamesAndSeparators) {
  const PrintedReport portuguese = PrintReport(Database(), "pt-BR");
  const PrintedReport english = PrintReport(Database(), "en-US");
  EXPECT_EQ(english.months.front(), "January");
  EXPECT_EQ(english.months.back(), "December");
  ASSERT_EQ(english.values.size(), portuguese.values.size());
  // Same figures, separators swapped: 1.234,56 in pt-BR is 1,234.56 in en-US.
  for (size_t i = 0; i < english.values.size(); ++i) {
    std::string swapped = portuguese.values[i];
    for (char& c : swapped)
      c = c == ',' ? '.' : c == '.' ? ',' : c;
    EXPECT_EQ(english.values[i], swapped);
  }
}

// The text report of a level-3 run of 2025 with `filter` (name=value).
std::string TextReport(const std::string& database, const std::string& criterio,
                       const std::string& filter) {
  const ProcessResult result =
      RunNrw({"run", "--db", database, "--today", "2026-01-15", "-p", "pQuebra=3", "-p",
              "pDataInicial=2025-01-01", "-p", "pDataFinal=2025-12-31", "-p",
              "pCriterio=" + criterio, "-p", filter});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

// Long lists are written differently from short ones: the units the report prints must not
// change with that.
TEST_F(DemoReport, AFilterOfTenThousandCodesPrintsTheReportOfTheShortOne) {
  // `named` with ten thousand codes or classifications the demo does not have.
  const auto padded = [](const std::string& named, const std::string& prefix) {
    std::string text;
    for (int i = 0; i < 10000; ++i)
      text += prefix + std::to_string(i + 10) + ";";
    return text + named;
  };
  const struct {
    const char* item;
    std::string named;
    std::string prefix;
    std::vector<std::string> criteria;
  } cases[] = {
      {"pCodigoEstab", "2", "", {"1", "2"}},
      {"pCodigoEmpresa", "1;3", "", {"1"}},
      {"pClassifOrgan", "01.02*;02", "09.", {"1"}},
  };
  for (const auto& c : cases) {
    for (const std::string& criterio : c.criteria) {
      SCOPED_TRACE(std::string(c.item) + ", criterion " + criterio);
      const std::string item = std::string(c.item) + "=";
      const std::string shortOne = TextReport(Database(), criterio, item + c.named);
      ASSERT_NE(shortOne.find("Funcionários"), std::string::npos) << "the units have figures";
      EXPECT_NE(shortOne, TextReport(Database(), criterio, item)) << "the filter selects";
      EXPECT_EQ(TextReport(Database(), criterio, item + padded(c.named, c.prefix)), shortOne);
    }
  }
}

}  // namespace
}  // namespace nrwtest
