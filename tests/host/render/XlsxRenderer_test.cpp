// The XLSX workbook as a reader sees it: the workbook of a hand-built document, read back
// by the C++ reader of support/XlsxFacts.h (host_tests, so also under the sanitizers) or by
// openpyxl through xlsx_facts.py (reader_tests, built with NRW_PYTHON), and the tests check
// cell types, number formats, outline levels, frozen panes, the data table and the document
// properties.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "host/render/ReportDocument.h"
#include "nrw/Render.h"
#include "support/ReportFixture.h"
#include "support/TemporaryFolder.h"
#include "support/XlsxFacts.h"

namespace nrw {
namespace {

using nlohmann::json;

#ifdef NRW_PYTHON
// What openpyxl reads in the workbook.
json ReadWorkbook(const std::string& bytes) {
  const nrwtest::TemporaryFolder folder;
  const std::string path = folder.File("report.xlsx");
  std::ofstream(path, std::ios::binary) << bytes;
  const std::string command =
      std::string(NRW_PYTHON) + " " + NRW_TEST_DATA_DIR + "/host/render/xlsx_facts.py " + path;
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe)
    throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[4096];
  for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    out.append(buffer, read);
  return json::parse(out);
}
#else
json ReadWorkbook(const std::string& bytes) {
  return nrwtest::ReadXlsxFacts(bytes);
}
#endif

const json& Sheet(const json& book, const std::string& name) {
  for (const json& sheet : book["sheets"]) {
    if (sheet["name"] == name)
      return sheet;
  }
  throw std::runtime_error("no sheet " + name);
}

// The row whose first cell is `title`.
const json& RowTitled(const json& sheet, const std::string& title) {
  for (const json& row : sheet["rows"]) {
    if (!row["cells"].empty() && row["cells"][0][2] == title)
      return row;
  }
  throw std::runtime_error("no row " + title);
}

class XlsxRenderer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    XlsxOptions options;
    options.parameters = {
        {"pQuebra", "2"}, {"pDataInicial", "01/12/2025"}, {"pCodigoEmpresa", ""}, {"pOutro", "x"}};
    options.created = 1767225600;  // 2026-01-01 00:00 UTC
    options.locale = LocaleSettings::FromTag("pt-BR");
    book_ = new json(
        ReadWorkbook(RenderXlsx(testing::SmallReport(), nrwtest::BundledDefinition(), options)));
  }
  static void TearDownTestSuite() {
    delete book_;
    book_ = nullptr;
  }
  static const json& Book() { return *book_; }

 private:
  static json* book_;
};

json* XlsxRenderer::book_ = nullptr;

TEST_F(XlsxRenderer, HasTheReportTheDataAndTheParametersAndItsProperties) {
  ASSERT_EQ(Book()["sheets"].size(), 3u);
  EXPECT_EQ(Book()["sheets"][0]["name"], "Relatório");
  EXPECT_EQ(Book()["sheets"][1]["name"], "Dados");
  EXPECT_EQ(Book()["sheets"][2]["name"], "Parâmetros");
  EXPECT_EQ(Book()["properties"]["title"], "Indicadores Econômicos e Sociais");
  EXPECT_EQ(Book()["properties"]["creator"], "kvrIndicadores");
  EXPECT_EQ(Book()["properties"]["created"], "2026-01-01T00:00:00");
}

TEST_F(XlsxRenderer, ReportSheetHasTheHeadingAndMonthHeadsFrozenBelowThem) {
  const json& sheet = Sheet(Book(), "Relatório");
  const json& rows = sheet["rows"];
  EXPECT_EQ(rows[0]["cells"][0][2], "Indicadores Econômicos e Sociais");
  EXPECT_EQ(rows[1]["cells"][0][2], "Competência: 12/2025 a 01/2026");
  EXPECT_EQ(rows[2]["cells"][0][2], "Emissão: 15/02/2026");
  EXPECT_EQ(rows[3]["cells"][0][2], "Filiais: 2");
  const json& heads = RowTitled(sheet, "Indicador");
  EXPECT_EQ(heads["cells"][1][2], "dezembro 2025");
  EXPECT_EQ(heads["cells"][2][2], "janeiro 2026");
  EXPECT_EQ(sheet["freeze"], "B" + std::to_string(heads["row"].get<int>() + 1));
}

TEST_F(XlsxRenderer, ReportValuesAreNumberCellsFormattedByMeasureAndBlankWhereBlank) {
  const json& sheet = Sheet(Book(), "Relatório");
  struct Case {
    const char* title;
    json cells;  // [column, type, value, format] of the value cells
  } const cases[] = {
      {"Funcionários no Primeiro Dia do Mês", json::array({json::array({2, "n", 69, "0"})})},
      {"INSS, \"empresa\"", json::array({json::array({2, "n", 1287974.64, "#,##0.00"}),
                                         json::array({3, "n", -0.5, "#,##0.00"})})},
      {"Horas Faltas no Mês", json::array({json::array({3, "n", 43.5, "#,##0.00\" h\""})})},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    const json& cells = RowTitled(sheet, test.title)["cells"];
    json values = json::array();
    for (size_t cell = 1; cell < cells.size(); ++cell)
      values.push_back(
          json::array({cells[cell][0], cells[cell][1], cells[cell][2], cells[cell][3]}));
    EXPECT_EQ(values, test.cells);
  }
}

TEST_F(XlsxRenderer, ReportRowsFoldByGroupAndOpeningLinesAreBold) {
  const json& sheet = Sheet(Book(), "Relatório");
  EXPECT_EQ(sheet["summaryBelow"], false);  // the buttons sit on the opening lines
  struct Case {
    const char* title;
    int level;
    bool bold;
  } const cases[] = {
      {"0001-Ação; \"Norte\"", 0, true},
      {"    Filial: 0002-Filial Sul", 1, true},
      {"Funcionários no Primeiro Dia do Mês", 2, false},
      {"INSS, \"empresa\"", 2, false},
      {"    Total da Filial: 0002-Filial Sul", 1, false},
      {"Total da Empresa: 0001-Ação", 0, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    const json& row = RowTitled(sheet, test.title);
    EXPECT_EQ(row["level"], test.level);
    EXPECT_EQ(row["cells"][0][4], test.bold);
  }
}

TEST_F(XlsxRenderer, DataSheetIsATableOfOneRowPerGroupLineAndMonth) {
  const json& sheet = Sheet(Book(), "Dados");
  EXPECT_EQ(sheet["freeze"], "A2");
  ASSERT_EQ(sheet["tables"].size(), 1u);
  const json& table = sheet["tables"][0];
  EXPECT_EQ(table["ref"], "A1:J7");
  EXPECT_EQ(table["filter"], true);
  EXPECT_EQ(table["columns"],
            json::array({"Empresa", "Nome da Empresa", "Filial", "Nome da Filial", "Organograma",
                         "Descrição do Organograma", "Tipo", "Indicador", "Mês", "Valor"}));
  const json& rows = sheet["rows"];
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[1]["cells"],
            json::parse(R"([[1,"n",1,"General",false],[2,"s","Ação; \"Norte\"","General",false],
              [3,"n",2,"General",false],[4,"s","Filial Sul","General",false],
              [7,"n",1,"General",false],[8,"s","Funcionários no Primeiro Dia do Mês","General",false],
              [9,"d","2025-12-01T00:00:00","yyyy-mm",false],[10,"n",69,"0",false]])"));
  // The month the report leaves blank is 0 here, so that sums and pivots count it.
  EXPECT_EQ(rows[2]["cells"][6], json::parse(R"([9,"d","2026-01-01T00:00:00","yyyy-mm",false])"));
  EXPECT_EQ(rows[2]["cells"][7], json::parse(R"([10,"n",0,"0",false])"));
  EXPECT_EQ(rows[6]["cells"][7], json::parse(R"([10,"n",43.5,"#,##0.00\" h\"",false])"));
}

// Widths fit the widest text or number of a column (a blank month counts as 0), in
// characters plus a margin of two; the file stores them with the writer's padding of a
// fraction of a character.
TEST_F(XlsxRenderer, ColumnWidthsFitTheirContents) {
  struct Case {
    const char* sheet;
    const char* column;
    double width;
  } const cases[] = {
      {"Relatório", "A", 38},  // "    Total da Filial: 0002-Filial Sul"
      {"Relatório", "B", 16},  // "1,287,974.64 h": the widest number of the column
      {"Relatório", "C", 14},  // "janeiro 2026", wider than "-0,50 h"
      {"Dados", "J", 16},      // "1,287,974.64 h"
      {"Dados", "I", 9},       // "0000-00"
      {"Dados", "F", 26},      // the head "Descrição do Organograma"
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.sheet) + " " + test.column);
    EXPECT_EQ(std::floor(Sheet(Book(), test.sheet)["widths"][test.column].get<double>()),
              test.width);
  }
}

TEST_F(XlsxRenderer, ParameterSheetListsEveryParameterWithItsCaptionAndChoice) {
  const json& rows = Sheet(Book(), "Parâmetros")["rows"];
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1]["cells"], json::parse(R"([[1,"s","pQuebra","General",false],
      [2,"s","Quebra","General",false],[3,"s","2","General",false],
      [4,"s","Filial","General",false]])"));
  EXPECT_EQ(rows[2]["cells"][2][2], "01/12/2025");
  EXPECT_EQ(rows[3]["cells"], json::parse(R"([[1,"s","pCodigoEmpresa","General",false],
      [2,"s","Empresas","General",false]])"));
  // A value the definition does not know has no caption.
  EXPECT_EQ(rows[4]["cells"], json::parse(R"([[1,"s","pOutro","General",false],
      [3,"s","x","General",false]])"));
}

// Names from the database may hold any byte; a workbook is XML, which holds neither control
// characters nor bytes that are not UTF-8: they show as U+FFFD, as in the other formats.
TEST(XlsxRendererText, ControlCharactersAndBytesThatAreNotUtf8ShowAsReplacements) {
  const std::string fffd = "\xEF\xBF\xBD";
  Document document;
  document.sections = {testing::Changed(testing::Line(11, {{"C1", "Sal\xE1rio\x07"},
                                                           {"nrwLinha", "indicador"},
                                                           {"nrwTipo", "7"},
                                                           {"nrwMedida", "moeda"},
                                                           {"nrwV1", "10"}}),
                                        {{"nrwEstabNome", "S\xE3o\x1b[2J Paulo"}})};
  const json book = ReadWorkbook(RenderXlsx(document, nrwtest::BundledDefinition(), XlsxOptions{}));
  const json& report = Sheet(book, "Relatório");
  EXPECT_EQ(RowTitled(report, "Sal" + fffd + "rio" + fffd)["cells"][1][2], 10);
  const json& data = Sheet(book, "Dados")["rows"];
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(data[1]["cells"][3][2], "S" + fffd + "o" + fffd + "[2J Paulo");
}

}  // namespace
}  // namespace nrw
