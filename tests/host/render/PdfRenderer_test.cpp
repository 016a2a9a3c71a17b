// The PDF renderer's pages as poppler reads them back: what each shows, where they end, and
// what the renderer refuses. (printable_readers.py reads a whole run with pdftotext.)
#include <gtest/gtest.h>

#include <sstream>

#include "host/render/ReportDocument.h"
#include "nrw/Render.h"
#include "support/PdfText.h"
#include "support/ReportFixture.h"

namespace nrw {
namespace {

// The search resumes one character after each match, so overlapping matches count too.
size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// The text of a page object is also the beginning of the page tree's "/Type /Pages", so those
// matches are taken off again. Two pages under one tree node give 3 - 1 = 2.
size_t PdfPages(const std::string& pdf) {
  return Count(pdf, "/Type /Page") - Count(pdf, "/Type /Pages");
}

// Renders with the bundled definition and default options. A refusal by the renderer passes
// through as its exception.
std::string Pdf(const Document& document) {
  std::ostringstream out;
  RenderPdf(document, nrwtest::BundledDefinition(), PrintOptions{}, out);
  return out.str();
}

bool Shows(const std::string& page, const std::string& text) {
  return page.find(text) != std::string::npos;
}

TEST(PdfRenderer, EveryPageShowsTheHeadingTitlePeriodFiltersAndMonthsOverTheLines) {
  const nrwtest::PdfText pdf = nrwtest::ReadPdfText(Pdf(testing::PagedReport()));
  ASSERT_EQ(pdf.pages.size(), 2u);
  for (size_t page = 0; page < 2; ++page) {
    // Adds the page's whole text to the message of a check that fails in this round.
    SCOPED_TRACE(pdf.pages[page]);
    for (const std::string text :
         {"0001-Alfa", "Emissão: 15/01/2026", "Indicadores", "Competência: 12/2024 a 01/2025",
          "Empresas: 1-3", "dezembro", "janeiro", "Admissões no Mês"})
      EXPECT_TRUE(Shows(pdf.pages[page], text)) << text;
    EXPECT_TRUE(Shows(pdf.pages[page], "Página " + std::to_string(page + 1) + " de 2"));
  }
  EXPECT_TRUE(Shows(pdf.pages[0], "Filial: 0001-Matriz"));
  EXPECT_TRUE(Shows(pdf.pages[0], "Sexo - Feminino"));
  EXPECT_TRUE(Shows(pdf.pages[0], "1,00"));
  // The markup characters appear as they are: escaping belongs to the HTML output only.
  EXPECT_TRUE(Shows(pdf.pages[1], "Filial: 0002-Norte <b>&\"'"));
  // The first group ended with page 1, so the second page must not repeat its opening line.
  EXPECT_FALSE(Shows(pdf.pages[1], "Matriz"));
  EXPECT_EQ(pdf.title, "Indicadores");
  EXPECT_EQ(pdf.author, "kvrIndicadores");
  EXPECT_EQ(pdf.creator, "nrw");
}

TEST(PdfRenderer, TextsThatAreNotUtf8OrControlsShowAsReplacements) {
  Document document = testing::PagedReport();
  // The byte E3 followed by "o" is no UTF-8 sequence and 07 is a control character. Each becomes
  // one U+FFFD, and the letters around them stay.
  document.sections[3] = testing::Changed(document.sections[3], {{"C14", "Filial: S\xE3o\x07"}});
  const nrwtest::PdfText pdf = nrwtest::ReadPdfText(Pdf(document));
  EXPECT_TRUE(Shows(pdf.pages.at(0), "Filial: S\xEF\xBF\xBDo\xEF\xBF\xBD")) << pdf.pages[0];
}

// What the spreadsheet refuses, the printable formats refuse too.
TEST(PdfRenderer, RefusesALineThatBreaksItsContract) {
  // Each case names a section by its index and the one value to spoil: index 3 is a group line and
  // index 5 a row of figures. "1,00" is wrong for nrwV1 because plain values use a decimal point.
  const std::pair<size_t, testing::Values> cases[] = {
      {3, {{"nrwNivel", "9"}}}, {3, {{"nrwLinha", "cabecalho"}}}, {5, {{"nrwV1", "1,00"}}},
      {5, {{"nrwMedida", ""}}}, {5, {{"nrwEmpresa", ""}}},
  };
  for (const auto& [at, change] : cases) {
    SCOPED_TRACE(change[0].first);
    // A fresh report for each case, so that just one value is wrong at a time.
    Document document = testing::PagedReport();
    document.sections[at] = testing::Changed(document.sections[at], change);
    EXPECT_THROW(Pdf(document), Exception);
  }
}

TEST(PdfRenderer, PagesEndWhereAskedAndWhenFull) {
  const PrintOptions options;
  {
    std::ostringstream out;
    RenderPdf(testing::PagedReport(), nrwtest::BundledDefinition(), options, out);
    const std::string pdf = out.str();
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // Searches the last 8 bytes only. The marker takes 5 of them, which leaves room for a line end
    // after it.
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
    EXPECT_EQ(PdfPages(pdf), 2u);  // the second group was asked to begin a page
  }
  {
    // One group of 150 rows on pages of a few dozen rows; nothing asked.
    Document document;
    document.sections = {testing::PagedHeading(1, false), testing::PagedHeading(1, false, 8),
                         testing::PagedGroup(1, "1", "grupo", "2", "Filial: 0001-Matriz")};
    for (int i = 0; i < 150; ++i)
      document.sections.push_back(
          testing::PagedRow(1, "1", "indicador", "Admissões no Mês", "1,00", "1.00"));
    document.sections.push_back(
        testing::PagedGroup(1, "1", "total", "1", "Total da Empresa: 0001-Alfa"));
    std::ostringstream out;
    RenderPdf(document, nrwtest::BundledDefinition(), options, out);
    // Bounds instead of an exact number, so that a small change of row height or margins does not
    // break the test.
    EXPECT_GE(PdfPages(out.str()), 3u);
    EXPECT_LE(PdfPages(out.str()), 5u);
    // A page that continues the group repeats its opening line.
    const nrwtest::PdfText pdf = nrwtest::ReadPdfText(out.str());
    // The added "(continuação)" tells the repeated opening from a new group. at() throws if there
    // is no second page.
    EXPECT_TRUE(Shows(pdf.pages.at(1), "Filial: 0001-Matriz (continuação)")) << pdf.pages[1];
  }
  {
    std::ostringstream out;
    RenderPdf(Document{}, nrwtest::BundledDefinition(), options, out);
    EXPECT_EQ(PdfPages(out.str()), 1u);  // a page that says there is nothing to print
  }
}

TEST(PdfRenderer, AFailingStreamRaises) {
  std::ostringstream out;
  // The stream has failed before the first byte, so the renderer has to notice the state and raise
  // instead of returning as if the file were written.
  out.setstate(std::ios::badbit);
  EXPECT_THROW(RenderPdf(testing::PagedReport(), nrwtest::BundledDefinition(), PrintOptions{}, out),
               Exception);
}

}  // namespace
}  // namespace nrw
