// The report as CSV: the data rows, quoted and written with the locale's marks.
#include <gtest/gtest.h>

#include <sstream>

#include "host/render/ReportDocument.h"
#include "nrw/Render.h"
#include "support/ReportFixture.h"

namespace nrw {
namespace {

// Renders a report with the bundled definition into a string, which the tests compare whole or
// search for a fragment. The options come from a locale or are set by hand, and the sample report
// is the same in most tests, so differences in the text come from the options. The remaining tests
// cover what must raise, a report with no lines, and text that a spreadsheet would not take as
// plain text.
std::string Csv(const Document& document, const CsvOptions& options) {
  std::ostringstream out;
  RenderCsv(document, nrwtest::BundledDefinition(), options, out);
  return out.str();
}

// Written with semicolons, so it matches only output whose separator is one, such as that of
// pt-BR.
const char* const kHead =
    "Empresa;Nome da Empresa;Filial;Nome da Filial;Organograma;Descrição do Organograma;Tipo;"
    "Indicador;Mês;Valor\r\n";

TEST(CsvRenderer, BrazilianCsvHasSemicolonsDecimalCommasAndAByteOrderMark) {
  const CsvOptions options = CsvOptions::ForLocale(LocaleSettings::FromTag("pt-BR"));
  // Comparing the whole text also fixes the row order: three indicators by two months give six
  // rows, each indicator's months together. Quotes inside a field are doubled, empty fields stay
  // bare, and 1287974,64 has no thousands mark.
  EXPECT_EQ(
      Csv(testing::SmallReport(), options),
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
  const std::string csv = Csv(testing::SmallReport(), options);
  // Starting at the first column name also shows that no byte order mark comes before it.
  EXPECT_TRUE(csv.starts_with("Empresa,Nome da Empresa,Filial,")) << csv.substr(0, 40);
  EXPECT_NE(csv.find("\r\n1,\"Ação; \"\"Norte\"\"\",2,Filial Sul,,,18,\"INSS, \"\"empresa\"\"\","
                     "2025-12-01,1287974.64\r\n"),
            std::string::npos)
      << csv;
}

TEST(CsvRenderer, AChosenSeparatorIsQuotedWhereItOccursInAField) {
  CsvOptions options = CsvOptions::ForLocale(LocaleSettings::FromTag("pt-BR"));
  options.separator = ",";  // also the decimal mark: such values are quoted
  const std::string csv = Csv(testing::SmallReport(), options);
  // The date has no comma and stays bare, while -0,50 holds the separator and is quoted.
  EXPECT_NE(csv.find(",\"INSS, \"\"empresa\"\"\",2026-01-01,\"-0,50\"\r\n"), std::string::npos)
      << csv;
  options.separator = "-";  // in every month and in negative values
  EXPECT_NE(Csv(testing::SmallReport(), options)
                .find("-18-\"INSS, \"\"empresa\"\"\"-\"2026-01-01\"-\"-0,50\"\r\n"),
            std::string::npos)
      << Csv(testing::SmallReport(), options);
  options.separator = "\t";
  // The name is quoted for its own quote marks, not for the tab; three tabs in a row are two empty
  // fields.
  EXPECT_NE(Csv(testing::SmallReport(), options)
                .find("\t\"Ação; \"\"Norte\"\"\"\t2\tFilial Sul\t\t\t1\t"),
            std::string::npos);
}

TEST(CsvRenderer, RefusesASeparatorThatCannotBeRead) {
  // A quote mark would read as the start of a quoted field, and a line break as the end of the
  // row.
  for (const char* separator : {"", "\"", "\n", "\r"}) {
    CsvOptions options;
    options.separator = separator;
    EXPECT_THROW(Csv(testing::SmallReport(), options), Exception) << separator;
  }
}

TEST(CsvRenderer, AFailingStreamRaises) {
  std::ostringstream out;
  // A standard stream does not throw by default, so a failed write shows only in its state, which
  // the renderer has to check.
  out.setstate(std::ios::badbit);
  EXPECT_THROW(RenderCsv(testing::SmallReport(), nrwtest::BundledDefinition(), CsvOptions{}, out),
               Exception);
}

TEST(CsvRenderer, AReportWithoutLinesIsTheHeadAlone) {
  EXPECT_EQ(Csv(Document{}, CsvOptions::ForLocale(LocaleSettings::FromTag("pt-BR"))),
            std::string("\xEF\xBB\xBF") + kHead);
}

// A spreadsheet runs a field that begins with =, +, - or @ as a formula, also after a tab or
// a carriage return: such text gets a leading apostrophe, which makes it text. Control
// characters and bytes that are not UTF-8 show as U+FFFD, as in the other formats; a tab
// as a blank. A plain number is never changed.
TEST(CsvRenderer, TextThatWouldRunAsAFormulaIsMadeTextAndControlCharactersReplaced) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Pairs of input and expected field. The apostrophe goes before the blank that replaces a
  // leading tab. -2+3 gets one but -0.5 does not, being a whole number by itself; an = further in
  // does not count.
  const std::pair<std::string, std::string> cases[] = {
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+1+1", "'+1+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1", "' =1"},
      {"\r=1", "'" + fffd + "=1"},
      {"Sul\x1b[2J\x07", "Sul" + fffd + "[2J" + fffd},
      {"S\xE3o Paulo", "S" + fffd + "o Paulo"},
      {"a\nb", "a" + fffd + "b"},
      {"-0.5", "-0.5"},
      {"Filial = Sul", "Filial = Sul"},
  };
  const CsvOptions options{";", ".", false};
  for (const auto& [name, field] : cases) {
    SCOPED_TRACE(name);
    Document document;
    // The same text goes in as two different fields, so one row checks both columns.
    document.sections = {testing::Changed(testing::Line(11, {{"nrwLinha", "indicador"},
                                                             {"nrwTipo", "1"},
                                                             {"nrwMedida", "contagem"},
                                                             {"C1", name},
                                                             {"nrwV1", "-3"}}),
                                          {{"nrwEstabNome", name}})};
    const std::string csv = Csv(document, options);
    // No expected field holds a semicolon or a quote mark, so each is searched for unquoted. The
    // closing -3 shows that a negative value gets no apostrophe.
    const std::string row = ";2;" + field + ";;;1;" + field + ";2025-12-01;-3\r\n";
    EXPECT_NE(csv.find(row), std::string::npos) << csv;
  }
}

}  // namespace
}  // namespace nrw
