// The text and JSON Lines renderers of a printed document.
#include "nrw/Render.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/ReportFixture.h"

namespace nrw {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

ReportDefinition TinyDefinition() {
  ReportDefinition definition;
  // The text renderer lays out sections by their fields alone: no role is needed.
  const auto section = [&](int number, int height, std::vector<FieldLayout> fields) {
    definition.sections[number] = {number, height, std::move(fields), SectionRole::None, {}};
  };
  section(1, 2,
          {{"pEmpresaCabecalho", 12, Align::Left, ""}, {"#page", 10, Align::Right, "Página: "}});
  section(9, 1, {{"#rule", 20, Align::Left, ""}});
  section(10, 1, {{"C14", 10, Align::Center, ""}});
  section(11, 1, {{"C1", 8, Align::Left, ""}, {"C2", 7, Align::Right, ""}});
  return definition;
}

std::string Text(const Document& document, const ReportDefinition& definition) {
  std::ostringstream out;
  RenderText(document, definition, out);
  return out.str();
}

TEST(TextRenderer, WritesPagesOfFixedWidthLines) {
  Document document;
  document.pageCount = 2;
  const Values heading{{"pEmpresaCabecalho", "0001-Ação"}};
  document.sections = {
      {1, 1, heading},
      {1, 11, {{"C1", "Título"}, {"C2", "1,50"}}},
      {1, 9, {}},
      {2, 1, heading},
      {2, 10, {{"C14", "Total"}}},
      {2, 11, {{"c1", "Só"}}},  // names match ignoring case; an empty C2 leaves no blanks
  };
  EXPECT_EQ(Text(document, TinyDefinition()),
            "0001-Ação     Página: 1\n"
            "\n"
            "Título      1,50\n"
            "--------------------\n"
            "\f\n"
            "0001-Ação     Página: 2\n"
            "\n"
            "  Total\n"
            "Só\n");
}

// Names from the database may hold any byte; on a terminal an escape sequence would act.
// Like the other renderers, the text report shows a control character or a byte that is
// not UTF-8 as U+FFFD, a tab as a blank.
TEST(TextRenderer, ShowsControlCharactersOfValuesAsReplacements) {
  Document document;
  document.pageCount = 1;
  document.sections = {{1, 11, {{"C1", "a\x1b[2Jb"}, {"C2", "1\t2"}}},
                       {1, 10, {{"C14", "x\x07\xff\xc2\x9b"}}}};
  EXPECT_EQ(Text(document, TinyDefinition()),
            "a\xEF\xBF\xBD[2Jb       1 2\n"
            "   x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n");
}

TEST(TextRenderer, NeverCutsAValueWiderThanItsField) {
  Document document;
  document.pageCount = 1;
  document.sections = {{1, 11, {{"C1", "Funcionários"}, {"C2", "12.345.678,90"}}}};
  EXPECT_EQ(Text(document, TinyDefinition()), "Funcionários 12.345.678,90\n");
}

TEST(TextRenderer, ASectionMissingFromTheLayoutIsABlankLine) {
  Document document;
  document.pageCount = 1;
  document.sections = {{1, 42, {{"C1", "x"}}}, {1, 9, {}}};
  EXPECT_EQ(Text(document, TinyDefinition()), "\n--------------------\n");
}

TEST(TextRenderer, TheBundledLayoutLinesUpTwelveMonthColumns) {
  const auto report = nrwtest::MakeReport();
  TnpqPowerParam& params = report->GetParams();
  params.SetValues("pEmpresaCabecalho", "0001-Empresa Modelo");
  params.SetValues("C1", "Salário Nominal - Func. Ativos");
  for (int k = 2; k <= 13; ++k)
    params.SetValues("C" + std::to_string(k), "1.234.567,89");
  report->PrintSection(11);
  const std::string text = Text(report->GetDocument(), report->Definition());

  std::istringstream lines(text);
  std::string heading, blank, row;
  std::getline(lines, heading);
  std::getline(lines, blank);
  std::getline(lines, row);
  const std::string month = " 1.234.567,89";
  std::string expectedRow = "Salário Nominal - Func. Ativos        ";  // 38 characters
  for (int k = 0; k < 12; ++k)
    expectedRow += month;
  EXPECT_EQ(row, expectedRow);
  EXPECT_EQ(heading.rfind("0001-Empresa Modelo ", 0), 0u) << heading;
  const std::string right = "Emissão: 15/01/2026     Página: 1";
  ASSERT_GE(heading.size(), right.size());
  EXPECT_EQ(heading.substr(heading.size() - right.size()), right);
  // Both lines are 194 characters wide: the heading's byte count carries the two-byte
  // "ã" of "Emissão" and the "á" of "Página".
  EXPECT_EQ(heading.size(), 194u + 2u);
  EXPECT_EQ(row.size(), 194u + 1u);  // "á" of "Salário"
  EXPECT_EQ(blank, "");
}

TEST(JsonlRenderer, WritesOneObjectPerSectionInPrintOrder) {
  Document document;
  document.pageCount = 2;
  document.sections = {
      {1, 1, {{"pQuebra", "1"}, {"pEmpresaCabecalho", "0001-Açúcar \"Doce\""}}},
      {1, 11, {{"pQuebra", "1"}, {"C1", "Admissões no Mês"}, {"C2", "3,00"}}},
      {2, 9, {}},
  };
  std::ostringstream out;
  RenderJsonl(document, out);
  EXPECT_EQ(
      out.str(),
      R"({"page":1,"section":1,"values":{"pQuebra":"1","pEmpresaCabecalho":"0001-Açúcar \"Doce\""}})"
      "\n"
      R"({"page":1,"section":11,"values":{"pQuebra":"1","C1":"Admissões no Mês","C2":"3,00"}})"
      "\n"
      R"({"page":2,"section":9,"values":{}})"
      "\n");
}

TEST(JsonlRenderer, KeepsTheValuesInSnapshotOrderNotAlphabetical) {
  Document document;
  document.pageCount = 1;
  document.sections = {{1, 11, {{"pQuebra", "1"}, {"C2", "b"}, {"C1", "a"}}}};
  std::ostringstream out;
  RenderJsonl(document, out);
  EXPECT_EQ(out.str(), R"({"page":1,"section":11,"values":{"pQuebra":"1","C2":"b","C1":"a"}})"
                       "\n");
}

TEST(JsonlRenderer, ReplacesBytesThatAreNotUtf8) {
  Document document;
  document.pageCount = 1;
  document.sections = {{1, 10, {{"C14", "Filial: S\xE3o Paulo"}}}};  // Latin-1 "ã"
  std::ostringstream out;
  RenderJsonl(document, out);
  EXPECT_EQ(out.str(),
            "{\"page\":1,\"section\":10,\"values\":{\"C14\":\"Filial: S\uFFFDo "
            "Paulo\"}}\n");
}

}  // namespace
}  // namespace nrw
