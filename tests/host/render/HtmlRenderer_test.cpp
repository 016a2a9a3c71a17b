// HTML escaping and the style's hash, and the decisions the HTML renderer takes from the
// report lines (tables, groups, breaks, escaping, what it refuses).
#include <gtest/gtest.h>

#include <sstream>

#include "host/render/ReportDocument.h"
#include "nrw/HtmlText.h"
#include "nrw/Render.h"
#include "support/ReportFixture.h"

namespace nrw {
namespace {

using render::EscapeHtml;
using render::Sha256Base64;

TEST(HtmlText, EscapesTheFiveSpecialCharactersAndKeepsTheRest) {
  EXPECT_EQ(EscapeHtml("<a href=\"x\">Tom & Jerry's</a>"),
            "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;");
  EXPECT_EQ(EscapeHtml("Ação 1.234,50"), "Ação 1.234,50");
  // Known digests: the empty text and "abc".
  EXPECT_EQ(Sha256Base64(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  EXPECT_EQ(Sha256Base64("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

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
  RenderHtml(testing::PagedReport(), nrwtest::BundledDefinition(), options, out);
  const std::string html = out.str();

  EXPECT_NE(html.find("<html lang=\"en-US\">"), std::string::npos);
  // One table per page heading or asked page end; the second breaks the printed page.
  EXPECT_EQ(Count(html, "<table>"), 2u);
  EXPECT_EQ(Count(html, "<section class=\"pagina quebra\">"), 1u);
  EXPECT_EQ(Count(html, "<tbody>"), 2u);
  EXPECT_EQ(Count(html, "<th scope=\"row\">"), 3u);
  EXPECT_EQ(Count(html, "<th scope=\"col\"><time"), 4u);  // two months, two tables
  EXPECT_EQ(Count(html, "<svg"), 2u);                     // main rows only
  EXPECT_NE(html.find("Filial: 0002-Norte &lt;b&gt;&amp;&quot;&#39;"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(Count(html, "<script"), 0u);

  // The one style element is allowed by its hash, and nothing else by any source.
  const size_t styleStart = html.find("<style>") + 7;
  const std::string style = html.substr(styleStart, html.find("</style>") - styleStart);
  EXPECT_NE(
      html.find("content=\"default-src 'none'; style-src 'sha256-" + Sha256Base64(style) + "'"),
      std::string::npos);
  EXPECT_EQ(Count(html, "style=\""), 0u);  // inline style attributes would be refused
}

std::string Html(const Document& document) {
  std::ostringstream out;
  RenderHtml(document, nrwtest::BundledDefinition(), PrintOptions{}, out);
  return out.str();
}

TEST(HtmlRenderer, TextsThatAreNotUtf8OrControlsShowAsReplacements) {
  Document document = testing::PagedReport();
  document.sections[3] = testing::Changed(document.sections[3], {{"C14", "Filial: S\xE3o\x1b[2J"}});
  const std::string html = Html(document);
  EXPECT_NE(html.find("Filial: S\xEF\xBF\xBDo\xEF\xBF\xBD[2J</th>"), std::string::npos);
  EXPECT_EQ(html.find('\x1b'), std::string::npos);
}

TEST(HtmlRenderer, TheAuthorOfTheDefinitionIsTheDocumentsAuthor) {
  EXPECT_NE(Html(testing::PagedReport()).find("<meta name=\"author\" content=\"kvrIndicadores\">"),
            std::string::npos);
}

// What the spreadsheet refuses, the printable formats refuse too.
TEST(HtmlRenderer, RefusesALineThatBreaksItsContract) {
  Document document = testing::PagedReport();
  document.sections[3] = testing::Changed(document.sections[3], {{"nrwNivel", "9"}});
  EXPECT_THROW(Html(document), Exception);
  document = testing::PagedReport();
  document.sections[5] = testing::Changed(document.sections[5], {{"nrwV1", "1,00"}});
  EXPECT_THROW(Html(document), Exception);
}

}  // namespace
}  // namespace nrw
