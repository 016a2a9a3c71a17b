// The printed document read as a report for the pdf and html renderers, text cleaning and
// HTML escaping, and the decisions the HTML renderer takes from it (tables, groups, breaks).
#include "render/PrintedReport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "nrw/HtmlText.h"
#include "nrw/Render.h"
#include "render/CleanText.h"

namespace nrw::printed {
using render::CleanText;
using render::EscapeHtml;
using render::Sha256Base64;

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// The smallest definition these tests need: page heading, column heading, rule, group line and
// row, each stored under its own section number. The field names must match the ones that Heading,
// Group and Row set. Members not assigned here keep their defaults.
ReportDefinition SmallDefinition() {
  ReportDefinition definition;
  definition.title = "Relatório";
  definition.sections[1] = {1,
                            2,
                            {{"pEmpresaCabecalho", 40, nrw::Align::Left, ""},
                             {"pDataEmissao", 19, nrw::Align::Right, "Emissão: "},
                             {"#page", 13, nrw::Align::Right, "Página: "}}};
  definition.sections[8] = {8,
                            1,
                            {{"R1", 38, nrw::Align::Left, ""},
                             {"R2", 12, nrw::Align::Right, ""},
                             {"R3", 12, nrw::Align::Right, ""},
                             {"R4", 12, nrw::Align::Right, ""}}};
  definition.sections[9] = {9, 1, {{"#rule", 80, nrw::Align::Left, ""}}};
  definition.sections[10] = {10, 1, {{"C14", 80, nrw::Align::Left, ""}}};
  // The layout has three figure columns, but the run below has two months. The reader must go by
  // the run and leave C4 out.
  definition.sections[11] = {11,
                             1,
                             {{"C1", 38, nrw::Align::Left, ""},
                              {"C2", 12, nrw::Align::Right, ""},
                              {"C3", 12, nrw::Align::Right, ""},
                              {"C4", 12, nrw::Align::Right, ""}}};
  return definition;
}

// The values the run sets on every section: two months, a company filter.
Values Run(Values more) {
  // The eight common values come first and the section's own after them. A test below finds C2 by
  // its index and relies on this order.
  Values values{{"pEmpresaCabecalho", "0001-Alfa"},
                {"pDataEmissao", "15/01/2026"},
                {"nrwPeriodoInicial", "2024-12"},
                {"nrwPeriodoFinal", "2025-01"},
                {"nrwMeses", "2"},
                {"nrwMes1", "2024-12"},
                {"nrwMes2", "2025-01"},
                {"nrwFiltroEmpresa", "1-3"}};
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

// `asked` says that the run itself asked for the page end before this heading. Section 8 carries
// the title and the two month names in R1 to R3; R4 stays unset, as there is no third month.
PrintedSection Heading(int page, bool asked, int section = 1) {
  PrintedSection s{page, section, Run({}), asked, true};
  if (section == 8)
    s.values = Run({{"R1", "Indicadores"}, {"R2", "dezembro"}, {"R3", "janeiro"}});
  return s;
}

// Builds openings and totals alike, since both print section 10: `linha` tells them apart and
// `nivel` gives the group level.
PrintedSection Group(int page, const char* linha, const char* nivel, const char* text) {
  return {page, 10, Run({{"C14", text}, {"nrwLinha", linha}, {"nrwNivel", nivel}})};
}

// Sets the first month only, as shown text and plain value. The second month has neither C3 nor
// nrwV2, which the reader must turn into empty cells.
PrintedSection Row(int page, const char* linha, const char* title, const char* c2, const char* v1) {
  return {page, 11,
          Run({{"C1", title}, {"C2", c2}, {"nrwLinha", linha}, {"nrwV1", v1}, {"nrwTipo", "2"}})};
}

// Two groups at level 2; the second begins on a page the run asked for.
Document TwoGroups() {
  // Six of these 17 sections are headings, three on each page, and the other 11 are the lines the
  // reader should return. Rules appear in both roles: those built by Heading belong to the page
  // heading, the bare ones to the body.
  Document document;
  document.pageCount = 2;
  document.sections = {
      Heading(1, false),
      Heading(1, false, 8),
      Heading(1, false, 9),
      Group(1, "grupo", "2", "    Filial: 0001-Matriz"),
      {1, 9, Run({})},
      Row(1, "indicador", "Admissões no Mês", "1,00", "1.00"),
      Row(1, "detalhe", "Sexo - Feminino  ", "02", "2"),
      {1, 9, Run({})},
      Group(1, "total", "2", "    Total da Filial: 0001-Matriz"),
      Group(1, "total", "1", "Total da Empresa: 0001-Alfa"),
      {1, 9, Run({})},
      Heading(2, true),
      Heading(2, true, 8),
      Heading(2, true, 9),
      Group(2, "grupo", "2", "    Filial: 0002-Norte <b>&\"'"),
      Row(2, "indicador", "Admissões no Mês", "", ""),
      Group(2, "total", "1", "Total da Empresa: 0001-Alfa"),
  };
  return document;
}

TEST(PrintedReport, ReadsTheRunTheLinesAndTheirGroups) {
  const Document document = TwoGroups();  // the report's texts are views into it
  const PrintedReport report = ReadPrintedReport(document, SmallDefinition());
  // The title comes from R1 of the printed column heading and wins over the definition's
  // "Relatório".
  EXPECT_EQ(report.title, "Indicadores");
  EXPECT_EQ(report.monthNames, (std::vector<std::string>{"dezembro", "janeiro"}));
  EXPECT_EQ(report.monthKeys, (std::vector<std::string>{"2024-12", "2025-01"}));
  // The period and filter texts are built from the run's values: the keys 2024-12 and 2025-01 turn
  // into month/year.
  EXPECT_EQ(report.period, "Competência: 12/2024 a 01/2025");
  EXPECT_EQ(report.filters, (std::vector<std::string>{"Empresas: 1-3"}));
  EXPECT_EQ(report.groups, 2);

  struct Expected {
    LineKind kind;
    int level;
    const char* title;
    int group;
    bool pageEndBefore;
  };
  // Titles are expected without the blanks the print adds, such as the indent of the group lines
  // and the trailing ones of "Sexo - Feminino". Groups are numbered from 0, and only the first
  // line after the asked page end carries the flag.
  const Expected expected[] = {
      {LineKind::Group, 2, "Filial: 0001-Matriz", 0, false},
      {LineKind::Rule, 0, "", 0, false},
      {LineKind::Indicator, 0, "Admissões no Mês", 0, false},
      {LineKind::Detail, 0, "Sexo - Feminino", 0, false},
      {LineKind::Rule, 0, "", 0, false},
      {LineKind::Total, 2, "Total da Filial: 0001-Matriz", 0, false},
      {LineKind::Total, 1, "Total da Empresa: 0001-Alfa", 0, false},
      {LineKind::Rule, 0, "", 0, false},  // the rule after a company closes stays with it
      {LineKind::Group, 2, "Filial: 0002-Norte <b>&\"'", 1, true},
      {LineKind::Indicator, 0, "Admissões no Mês", 1, false},
      {LineKind::Total, 1, "Total da Empresa: 0001-Alfa", 1, false},
  };
  // Must hold before the loop, which uses the same index for both lists.
  ASSERT_EQ(report.lines.size(), std::size(expected));
  for (size_t i = 0; i < report.lines.size(); ++i) {
    const ReportLine& line = report.lines[i];
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(line.kind, expected[i].kind);
    EXPECT_EQ(line.level, expected[i].level);
    EXPECT_EQ(line.title, expected[i].title);
    EXPECT_EQ(line.group, expected[i].group);
    EXPECT_EQ(line.pageEndBefore, expected[i].pageEndBefore);
    // A line keeps an index into the list of headings. The expected texts join each label with its
    // value and leave the page number out, since it differs from page to page.
    EXPECT_EQ(report.headings.at(line.heading),
              (std::vector<std::string>{"0001-Alfa", "Emissão: 15/01/2026"}));
  }
  // Month columns follow the run's month count, not the layout's.
  EXPECT_EQ(report.lines[2].cells, (std::vector<std::string_view>{"1,00", ""}));
  // The second month was never set, and it still takes its place as an empty text, so both lists
  // are as long as the month count.
  EXPECT_EQ(report.lines[2].plain, (std::vector<std::string_view>{"1.00", ""}));
  // Both pages print the same heading texts, so they share one entry.
  EXPECT_EQ(report.headings.size(), 1u);  // one company heading all along
}

TEST(PrintedReport, AnEmptyDocumentHasTheDefinitionsTitleAndNoLines) {
  const Document document;
  const PrintedReport report = ReadPrintedReport(document, SmallDefinition());
  // With no column heading printed, the definition's own title is used.
  EXPECT_EQ(report.title, "Relatório");
  EXPECT_TRUE(report.lines.empty());
  EXPECT_TRUE(report.monthNames.empty());
  EXPECT_EQ(report.groups, 0);
}

TEST(PrintedReport, TextsThatAreNotUtf8AreRepairedOthersAreSharedWithTheDocument) {
  Document document;
  // The byte E3 is "ã" in Latin-1 but no valid UTF-8 before an "o". The row after it is clean text
  // and serves as the contrast.
  document.sections = {Group(1, "grupo", "2", "Filial: 0001-S\xE3o Paulo"),
                       Row(1, "indicador", "Admissões no Mês", "1,00", "1.00")};
  const PrintedReport report = ReadPrintedReport(document, SmallDefinition());
  ASSERT_EQ(report.lines.size(), 2u);
  EXPECT_EQ(report.lines[0].title, "Filial: 0001-S\xEF\xBF\xBDo Paulo");
  // Only the text that had to change is stored in the report itself; the other one is not copied
  // there.
  EXPECT_EQ(report.repaired.size(), 1u);
  EXPECT_EQ(report.lines[1].title, "Admissões no Mês");
  // Compares addresses, not contents, to show that the cell is a view into the document, which
  // must therefore outlive the report. Index 9 is C2: eight values of the run at 0 to 7, then C1
  // at 8.
  EXPECT_EQ(report.lines[1].cells.at(0).data(),
            document.sections[1].values[9].second.data());  // C2, not a copy
}

TEST(CleanText, AnyBytesBecomeValidUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Bytes that form no valid sequence are replaced one by one, so the three bytes of a surrogate
  // give three marks. A control in valid form gives one mark even when it takes two bytes, as C2
  // 85 does. A tab becomes a blank. Some literals are split because a hex escape would otherwise
  // take in the letter "b" or "c" after it.
  const std::pair<std::string, std::string> cases[] = {
      {"Ação 1.234,50", "Ação 1.234,50"},
      {"\xF0\x9F\x98\x80 ok", "\xF0\x9F\x98\x80 ok"},  // four bytes, kept
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"fim\xC3", "fim" + fffd},                        // cut sequence
      {"\xC0\xAF", fffd + fffd},                        // overlong '/'
      {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
      {"a\x01"
       "b\x7F"
       "c\xC2\x85",
       "a" + fffd + "b" + fffd + "c" + fffd},  // controls, C1
      {"a\tb", "a b"},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(CleanText(input), expected) << input;
}

TEST(HtmlText, EscapesTheFiveSpecialCharactersAndKeepsTheRest) {
  // The ampersand must not be escaped twice: "<" gives "&lt;" and not "&amp;lt;".
  EXPECT_EQ(EscapeHtml("<a href=\"x\">Tom & Jerry's</a>"),
            "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;");
  // Accented letters pass through as UTF-8 and do not become entities.
  EXPECT_EQ(EscapeHtml("Ação 1.234,50"), "Ação 1.234,50");
  // Known digests: the empty text and "abc".
  EXPECT_EQ(Sha256Base64(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  EXPECT_EQ(Sha256Base64("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

// Counts matches that overlap as well, since each search starts one character after the last
// match.
size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

TEST(HtmlRenderer, TablesGroupsEscapingAndThePolicyThatAllowsItsStyle) {
  std::ostringstream out;
  PrintOptions options;
  options.language = "en-US";
  // The two pages of the sample give two tables, and the second group's name holds four of the
  // special characters to escape.
  RenderHtml(TwoGroups(), SmallDefinition(), options, out);
  const std::string html = out.str();

  EXPECT_NE(html.find("<html lang=\"en-US\">"), std::string::npos);
  // One table per page heading or asked page end; the second breaks the printed page.
  EXPECT_EQ(Count(html, "<table>"), 2u);
  EXPECT_EQ(Count(html, "<section class=\"pagina quebra\">"), 1u);
  EXPECT_EQ(Count(html, "<tbody>"), 2u);
  // Three rows of figures: an indicator and a detail in the first group, one indicator in the
  // second.
  EXPECT_EQ(Count(html, "<th scope=\"row\">"), 3u);
  EXPECT_EQ(Count(html, "<th scope=\"col\"><time"), 4u);  // two months, two tables
  // The two indicator rows have a drawing and the detail row has none.
  EXPECT_EQ(Count(html, "<svg"), 2u);                     // main rows only
  EXPECT_NE(html.find("Filial: 0002-Norte &lt;b&gt;&amp;&quot;&#39;"), std::string::npos);
  // The raw tag can only come from the group's name, so finding it would mean that a text of the
  // report got into the markup unescaped.
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(Count(html, "<script"), 0u);

  // The one style element is allowed by its hash, and nothing else by any source.
  const size_t styleStart = html.find("<style>") + 7;
  const std::string style = html.substr(styleStart, html.find("</style>") - styleStart);
  // The digest is computed from the page as written, so the style can change without an edit here
  // as long as the policy follows it.
  EXPECT_NE(
      html.find("content=\"default-src 'none'; style-src 'sha256-" + Sha256Base64(style) + "'"),
      std::string::npos);
  EXPECT_EQ(Count(html, "style=\""), 0u);  // inline style attributes would be refused
}

// Takes off the page tree's entries, whose "/Type /Pages" also contains the text searched for a
// page.
size_t PdfPages(const std::string& pdf) {
  return Count(pdf, "/Type /Page") - Count(pdf, "/Type /Pages");
}

TEST(PdfRenderer, PagesEndWhereAskedAndWhenFull) {
  const PrintOptions options;
  {
    std::ostringstream out;
    RenderPdf(TwoGroups(), SmallDefinition(), options, out);
    const std::string pdf = out.str();
    // A match at position 0 means that the file starts with the PDF signature.
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // The end marker has to lie within the last 8 bytes, so nothing but a line end can follow it.
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
    EXPECT_EQ(PdfPages(pdf), 2u);  // the second group was asked to begin a page
  }
  {
    // One group of 150 rows on pages of a few dozen rows; nothing asked.
    Document document;
    document.sections = {Heading(1, false), Heading(1, false, 8),
                         Group(1, "grupo", "2", "Filial: 0001-Matriz")};
    // 150 rows cannot fit on one page, so the page ends here are the renderer's own; all sections
    // carry page number 1.
    for (int i = 0; i < 150; ++i)
      document.sections.push_back(Row(1, "indicador", "Admissões no Mês", "1,00", "1.00"));
    document.sections.push_back(Group(1, "total", "1", "Total da Empresa: 0001-Alfa"));
    std::ostringstream out;
    RenderPdf(document, SmallDefinition(), options, out);
    // A range leaves room for changes in row height, while still catching a renderer that never
    // breaks or breaks far too often.
    EXPECT_GE(PdfPages(out.str()), 3u);
    EXPECT_LE(PdfPages(out.str()), 5u);
  }
  {
    std::ostringstream out;
    RenderPdf(Document{}, SmallDefinition(), options, out);
    EXPECT_EQ(PdfPages(out.str()), 1u);  // a page that says there is nothing to print
  }
}

TEST(PdfRenderer, AFailingStreamRaises) {
  std::ostringstream out;
  // The failure is set before rendering starts. An exception is expected, because the caller could
  // not otherwise tell a lost file from a written one.
  out.setstate(std::ios::badbit);
  EXPECT_THROW(RenderPdf(TwoGroups(), SmallDefinition(), PrintOptions{}, out), Exception);
}

}  // namespace
}  // namespace nrw::printed
