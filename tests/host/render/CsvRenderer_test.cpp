// The report as CSV: the data rows, quoted and written with the locale's marks.
#include <gtest/gtest.h>

#include "host/render/ReportDocument.h"
#include "nrw/Render.h"

namespace nrw {
namespace {

const char* const kHead =
    "Empresa;Nome da Empresa;Filial;Nome da Filial;Organograma;Descrição do Organograma;Tipo;"
    "Indicador;Mês;Valor\r\n";

TEST(CsvRenderer, BrazilianCsvHasSemicolonsDecimalCommasAndAByteOrderMark) {
  const CsvOptions options = CsvOptions::ForLocale(LocaleSettings::FromTag("pt-BR"));
  EXPECT_EQ(
      RenderCsv(testing::SmallReport(), options),
      std::string("\xEF\xBB\xBF") + kHead +
          "1;\"Ação; \"\"Norte\"\"\";2;Filial Sul;;;1;Funcionários no Primeiro Dia do "
          "Mês;2025-12-01;69\r\n"
          "1;\"Ação; \"\"Norte\"\"\";2;Filial Sul;;;1;Funcionários no Primeiro Dia do "
          "Mês;2026-01-01;0\r\n"
          "1;\"Ação; \"\"Norte\"\"\";2;Filial Sul;;;18;\"INSS, \"\"empresa\"\"\";"
          "2025-12-01;1287974,64\r\n"
          "1;\"Ação; \"\"Norte\"\"\";2;Filial Sul;;;18;\"INSS, \"\"empresa\"\"\";"
          "2026-01-01;-0,50\r\n"
          "1;\"Ação; \"\"Norte\"\"\";2;Filial Sul;;;10;Horas Faltas no Mês;2025-12-01;0\r\n"
          "1;\"Ação; \"\"Norte\"\"\";2;Filial Sul;;;10;Horas Faltas no Mês;2026-01-01;43,5\r\n");
}

TEST(CsvRenderer, OtherLocalesGetCommasAndDecimalPoints) {
  const CsvOptions options = CsvOptions::ForLocale(LocaleSettings::FromTag("en-US"));
  const std::string csv = RenderCsv(testing::SmallReport(), options);
  EXPECT_TRUE(csv.starts_with("Empresa,Nome da Empresa,Filial,")) << csv.substr(0, 40);
  EXPECT_NE(csv.find("\r\n1,\"Ação; \"\"Norte\"\"\",2,Filial Sul,,,18,\"INSS, \"\"empresa\"\"\","
                     "2025-12-01,1287974.64\r\n"),
            std::string::npos)
      << csv;
}

TEST(CsvRenderer, AChosenSeparatorIsQuotedWhereItOccursInAField) {
  CsvOptions options = CsvOptions::ForLocale(LocaleSettings::FromTag("pt-BR"));
  options.separator = ",";  // also the decimal mark: such values are quoted
  const std::string csv = RenderCsv(testing::SmallReport(), options);
  EXPECT_NE(csv.find(",\"INSS, \"\"empresa\"\"\",2026-01-01,\"-0,50\"\r\n"), std::string::npos)
      << csv;
  options.separator = "\t";
  EXPECT_NE(RenderCsv(testing::SmallReport(), options)
                .find("\t\"Ação; \"\"Norte\"\"\"\t2\tFilial Sul\t\t\t1\t"),
            std::string::npos);
}

TEST(CsvRenderer, RefusesASeparatorThatCannotBeRead) {
  for (const char* separator : {"", "\"", "\n", "\r"}) {
    CsvOptions options;
    options.separator = separator;
    EXPECT_THROW(RenderCsv(testing::SmallReport(), options), Exception) << separator;
  }
}

TEST(CsvRenderer, AReportWithoutLinesIsTheHeadAlone) {
  EXPECT_EQ(RenderCsv(Document{}, CsvOptions::ForLocale(LocaleSettings::FromTag("pt-BR"))),
            std::string("\xEF\xBB\xBF") + kHead);
}

}  // namespace
}  // namespace nrw
