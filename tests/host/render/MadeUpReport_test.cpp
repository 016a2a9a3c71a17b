// A report the host has never heard of: a made-up definition with its own section numbers,
// group levels, value names and captions, printed through the host report as a plug-in
// would print it, then rendered by every renderer. Each output must show the report's own
// structure and words, which only the definition tells the host: also its period column
// ("Quarter", "whole") and what its subtotals are called.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nrw/Render.h"
#include "nrw/ReportDefinition.h"
#include "support/PdfText.h"
#include "support/TemporaryFolder.h"
#include "support/XlsxFacts.h"

namespace nrw {
namespace {

using nlohmann::json;

// The definition carries every name, caption and layout that the tests look for, so a text
// expected below that the run does not set comes from here. Field names such as hRegion, T0 or M1
// must match the names Print sets. The page heading's widths 20, 18 and 7 with two blanks between
// them make 47, the width of the rule and of the group lines.
constexpr const char* kDefinition = R"({
  "name": "vendas",
  "title": "Store sales",
  "pageHeight": 40,
  "parameters": [{"name": "pRegions", "caption": "Regions", "editor": "interval"}],
  "sections": [
    {"number": 5, "role": "pageHeading", "fields": [
      {"name": "hRegion", "width": 20}, {"name": "hIssued", "width": 18, "label": "Issued "},
      {"name": "#page", "width": 7, "align": "right", "label": "Page "}]},
    {"number": 6, "role": "columnHeading", "fields": [
      {"name": "T0", "width": 20}, {"name": "T1", "width": 8, "align": "right"},
      {"name": "T2", "width": 8, "align": "right"}, {"name": "T3", "width": 8, "align": "right"},
      {"name": "T4", "width": 9, "align": "right"}]},
    {"number": 7, "role": "rule", "fields": [{"name": "#rule", "width": 47}]},
    {"number": 20, "role": "groupOpening", "fields": [{"name": "G", "width": 47}]},
    {"number": 21, "role": "groupClosing", "fields": [{"name": "G", "width": 47}]},
    {"number": 30, "role": "detail", "fields": [
      {"name": "L", "width": 20}, {"name": "M1", "width": 8, "align": "right"},
      {"name": "M2", "width": 8, "align": "right"}, {"name": "M3", "width": 8, "align": "right"},
      {"name": "Q", "width": 9, "align": "right"}]},
    {"number": 31, "role": "breakdown", "fields": [
      {"name": "L", "width": 20}, {"name": "M1", "width": 8, "align": "right"},
      {"name": "M2", "width": 8, "align": "right"}, {"name": "M3", "width": 8, "align": "right"},
      {"name": "Q", "width": 9, "align": "right"}]},
    {"number": 32, "role": "subtotal", "fields": [
      {"name": "L", "width": 20}, {"name": "M1", "width": 8, "align": "right"},
      {"name": "M2", "width": 8, "align": "right"}, {"name": "M3", "width": 8, "align": "right"},
      {"name": "Q", "width": 9, "align": "right"}]}
  ],
  "groups": [
    {"code": "xRegion", "name": "xRegionName", "codeCaption": "Region", "nameCaption": "Region name"},
    {"code": "xStore", "name": "xStoreName", "codeCaption": "Store", "nameCaption": "Store name"}
  ],
  "captions": {
    "author": "Acme Reports",
    "period": "Period {first} to {last}",
    "emission": "Issued ",
    "filters": [{"value": "xRegionFilter", "label": "Regions: "}],
    "columns": {"type": "Kind", "title": "Line", "month": "Month", "value": "Amount",
                "subtotal": "Totals of"},
    "periodColumn": {"value": "Q", "heading": "Quarter", "subheading": "whole"},
    "totalsSheet": "By store"
  }
})";

// The made-up report's run: two regions of one store each over three months, the second
// region on a page of its own.
class MadeUpReport : public ::testing::Test {
 protected:
  // The report is printed once for the whole suite, and each test reads the same document through
  // a const reference, so tests can run in any order.
  static void SetUpTestSuite() {
    const nrwtest::TemporaryFolder folder;
    const std::string path = folder.File("vendas.json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(path) << kDefinition;
    report_ = new TnrwReport(ReportDefinition::Load(path, EncodeDate(2025, 4, 2)));
    Print(*report_);
  }
  static void TearDownTestSuite() {
    // The report lives from the suite's set-up to this point. Clearing the pointer lets a repeated
    // set-up start from a known state.
    delete report_;
    report_ = nullptr;
  }

  // Plays the plug-in: installs the section event, sets the values of the whole run, then prints
  // two regions. Values stay set until they are overwritten, which is why the helpers below blank
  // what belongs to one line only.
  static void Print(TnrwReport& report) {
    TnpqPowerParam& values = report.GetParams();
    // Section 5 is never printed by name in this run: the host prints it when a page begins. The
    // event then adds sections 6 and 7, which gives the 5, 6, 7 at the head of both pages. The
    // test on the number keeps the other sections, these two included, from printing the headings
    // again.
    report.SetSectionEvent([&](void*, int section) {
      if (section != 5)
        return;
      // T0 is the text the renderers show as the title, "Sales", in place of the definition's
      // "Store sales". T1 to T3 name the months and T4 the period column.
      const char* heads[] = {"Sales", "Jan", "Feb", "Mar", "Quarter"};
      for (int k = 0; k < 5; ++k)
        values.SetValues("T" + std::to_string(k), heads[k]);
      report.PrintSection(6);
      report.PrintSection(7);
      // Blanks the heading texts again so that the lines printed after the heading do not carry
      // them in their values.
      for (int k = 0; k < 5; ++k)
        values.SetValues("T" + std::to_string(k), "");
    });
    // These hold for both pages. The months are yyyy-mm keys numbered from 1 up to nrwMeses, and
    // xRegionFilter is the value the definition's filter entry names, shown as "Regions: N".
    // hIssued is ready text for the page heading, while nrwEmissao holds the same day in ISO form.
    const std::pair<const char*, const char*> run[] = {
        {"nrwMeses", "3"},         {"nrwMes1", "2025-01"},       {"nrwMes2", "2025-02"},
        {"nrwMes3", "2025-03"},    {"nrwEmissao", "2025-04-02"}, {"xRegionFilter", "N"},
        {"hIssued", "02/04/2025"}, {"nrwColunaTotal", "1"},
    };
    for (const auto& [name, value] : run)
      values.SetValues(name, value);
    // Prints one line with its own values, then sets those same names to empty. Without that last
    // step a group closing would still carry the figures, rule and type of the row before it. The
    // region and store values are set outside this helper, so they survive from line to line.
    const auto line = [&](int section,
                          const std::vector<std::pair<std::string, std::string>>& set) {
      for (const auto& [name, value] : set)
        values.SetValues(name, value);
      report.PrintSection(section);
      for (const auto& [name, value] : set)
        values.SetValues(name, "");
    };
    // `total`: the period column's text, plain figure and rule.
    const auto figures = [&](int section, const char* title, const char* type, const char* measure,
                             std::array<const char*, 3> shown, std::array<const char*, 3> plain,
                             std::array<const char*, 3> total, const char* level = "",
                             const char* subtotal = "") {
      // Each figure travels twice: as the text to show (M1, "1,200") and as a plain number (nrwV1,
      // "1200"). The period column does the same with Q and nrwTotal, and adds the rule its value
      // follows. Level and subtotal stay empty except on the subtotal line.
      std::vector<std::pair<std::string, std::string>> set = {
          {"L", title},           {"nrwTipo", type},        {"nrwMedida", measure},
          {"nrwNivel", level},    {"Q", total[0]},          {"nrwTotal", total[1]},
          {"nrwRegra", total[2]}, {"nrwSubtotal", subtotal}};
      for (int k = 0; k < 3; ++k) {
        // The arrays count from 0 and the names from 1, so shown[0] goes to M1 and plain[0] to
        // nrwV1.
        set.emplace_back("M" + std::to_string(k + 1), shown[k]);
        set.emplace_back("nrwV" + std::to_string(k + 1), plain[k]);
      }
      line(section, set);
    };
    // Sets the group values that all following lines of the store inherit, then prints the store's
    // opening. hRegion has to be set before that print, because the opening is the first line of a
    // page and makes the host print the page heading first.
    const auto region = [&](const char* code, const char* name, const char* heading,
                            const char* store, const char* storeName) {
      values.SetValues("xRegion", code);
      values.SetValues("xRegionName", name);
      values.SetValues("hRegion", heading);
      values.SetValues("xStore", store);
      values.SetValues("xStoreName", storeName);
      // Only level 2 gets an opening line. The region, level 1, is shown by the page heading
      // alone, and the spreadsheet test expects its row from there.
      line(20, {{"G", std::string("Store ") + store + " " + storeName}, {"nrwNivel", "2"}});
    };

    region("N", "North", "North region", "7", "Seventh");
    // The empty February counts as nothing: 1200 + 900 = 2100, the total that the rule "soma"
    // states.
    figures(30, "Tickets", "1", "contagem", {"1,200", "", "900"}, {"1200", "", "900"},
            {"2,100", "2100", "soma"});
    // The rule averages months 1 and 3 and passes over month 2. March is empty but still counts in
    // the divisor: 200 / 2 = 100.
    figures(31, "Online", "2", "contagem", {"200", "", ""}, {"200", "", ""},
            {"100", "100", "media:1,3"});
    // Tickets a day of the quarter's ninety.
    figures(30, "Per day", "4", "taxa", {"13.33", "", "10.00"}, {"13.33", "", "10"},
            {"23.33", "23.33", "razao:t1/90"});
    // The one subtotal of the run: section 32, closing level 2, with "Store" as the mark that the
    // data outputs write in their last column. Its own kind, 9, keeps it apart from the kinds of
    // the lines above.
    figures(32, "Store total", "9", "moeda", {"10.50", "", ""}, {"10.5", "", ""},
            {"10.50", "10.5", "soma"}, "2", "Store");
    // Groups close from the inside out, the store at level 2 before its region at level 1.
    line(21, {{"G", "End of store 7"}, {"nrwNivel", "2"}});
    line(21, {{"G", "End of North"}, {"nrwNivel", "1"}});
    // Asks for a new page after North. The heading of that page is printed with the next line, so
    // it already shows the South region set by the call below.
    report.EndOfPage(true);
    region("S", "South", "South region", "9", "Ninth");
    // Only February has a figure, so here the gaps stand at both ends of the period.
    figures(30, "Tickets", "1", "contagem", {"", "5", ""}, {"", "5", ""}, {"5", "5", "soma"});
    // South closes at level 1 without a closing line for its store, so the renderers must cope
    // with a level 2 group that ends only because its region does.
    line(21, {{"G", "End of South"}, {"nrwNivel", "1"}});
  }

  static const Document& Printed() { return report_->GetDocument(); }
  static const ReportDefinition& Definition() { return report_->Definition(); }

  // Static because the set-up and tear-down of a suite are static functions. It is valid only
  // between the two.
  static TnrwReport* report_;
};

TnrwReport* MadeUpReport::report_ = nullptr;

bool Shows(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// Compares the order of the recorded sections with the calls in Print, including the headings the
// host adds by itself.
TEST_F(MadeUpReport, TheHostPrintsTheDeclaredPageHeadingOnEveryPage) {
  std::vector<int> sections;
  for (const PrintedSection& section : Printed().sections)
    sections.push_back(section.section);
  // The first ten numbers are North's page and the last six South's. Each page starts with 5, 6, 7
  // although Print calls neither of the three outside the event.
  EXPECT_EQ(sections, (std::vector<int>{5, 6, 7, 20, 30, 31, 30, 32, 21, 21, 5, 6, 7, 20, 30, 21}));
  EXPECT_EQ(Printed().pageCount, 2);
}

TEST_F(MadeUpReport, Text) {
  std::ostringstream out;
  RenderText(Printed(), Definition(), out);
  const std::string text = out.str();
  // Each field padded to its width, one blank between fields.
  const auto blanks = [](size_t count) { return std::string(count, ' '); };
  // "North region" has 12 characters in a field of 20, so 8 blanks of padding and the separator
  // make 9. The issue text fills 17 of 18, which leaves one blank, the separator and one more from
  // the right-aligned "Page 1", 6 characters in 7. "South region" is just as long, so both pages
  // share this text.
  const std::string heading = blanks(9) + "Issued 02/04/2025" + blanks(3) + "Page ";
  EXPECT_TRUE(text.starts_with("North region" + heading + "1\n")) << text;
  // The gaps follow from the widths. After "Tickets" come 13 blanks of padding, a separator and 3
  // before "1,200", 17 in all. The empty February makes the next gap 1 + 8 + 1 + 5 = 15, and
  // "2,100" in a field of 9 leaves 1 + 4 = 5.
  EXPECT_TRUE(
      Shows(text, "\nTickets" + blanks(17) + "1,200" + blanks(15) + "900" + blanks(5) + "2,100\n"))
      << text;
  // A form feed on a line of its own parts the pages, and the page number has moved on to 2.
  EXPECT_TRUE(Shows(text, "\f\nSouth region" + heading + "2\n")) << text;
}

// One JSON object a line for each printed section, in print order, so an index here is also an
// index into the document's sections.
TEST_F(MadeUpReport, Jsonl) {
  std::ostringstream out;
  RenderJsonl(Printed(), out);
  std::istringstream lines(out.str());
  std::vector<json> objects;
  for (std::string line; std::getline(lines, line);)
    objects.push_back(json::parse(line));
  // Stops the test on a wrong count, since the checks below index into the array.
  ASSERT_EQ(objects.size(), Printed().sections.size());
  EXPECT_EQ(objects[0]["section"], 5);
  EXPECT_EQ(objects[0]["values"]["hRegion"], "North region");
  // Index 7 is the eighth section printed, the subtotal.
  EXPECT_EQ(objects[7]["section"], 32);
  EXPECT_EQ(objects[7]["values"]["L"], "Store total");
  // The plain value "10.5" is kept apart from the shown text "10.50".
  EXPECT_EQ(objects[7]["values"]["nrwV1"], "10.5");
  EXPECT_EQ(objects[7]["values"]["nrwTotal"], "10.5");
}

// Reads the rendered pages back as text, so the checks cover what a reader would see and not how
// the file is built.
TEST_F(MadeUpReport, Pdf) {
  std::ostringstream out;
  RenderPdf(Printed(), Definition(), PrintOptions{}, out);
  const nrwtest::PdfText pdf = nrwtest::ReadPdfText(out.str());
  ASSERT_EQ(pdf.pages.size(), 2u);
  // The page line reads "Página 1 de 2" and not the "Page " label of the definition's #page field.
  // The period line is the definition's own pattern, filled with the first and last of the three
  // months.
  for (const char* text : {"North region",
                           "Issued 02/04/2025",
                           "Página 1 de 2",
                           "Sales",
                           "Period 01/2025 to 03/2025",
                           "Regions: N",
                           "Jan",
                           "Feb",
                           "Mar",
                           "Quarter",
                           "whole",
                           "Store 7 Seventh",
                           "Tickets",
                           "1,200",
                           "2,100",
                           "Online",
                           "Per day",
                           "23.33",
                           "Store total",
                           "10.50",
                           "End of North"})
    EXPECT_TRUE(Shows(pdf.pages[0], text)) << text << "\n" << pdf.pages[0];
  for (const char* text : {"South region", "Página 2 de 2", "Store 9 Ninth", "End of South"})
    EXPECT_TRUE(Shows(pdf.pages[1], text)) << text << "\n" << pdf.pages[1];
  // The title in the file's properties is the printed column heading's first text, not the
  // definition's "Store sales".
  EXPECT_EQ(pdf.title, "Sales");
  EXPECT_EQ(pdf.author, "Acme Reports");
}

TEST_F(MadeUpReport, Html) {
  std::ostringstream out;
  RenderHtml(Printed(), Definition(), PrintOptions{}, out);
  const std::string html = out.str();
  // The fragments are compared as substrings, so some stop before the end of their row. An empty
  // month still needs its own empty cell, or the March figure would slide under February.
  for (const char* text : {
           "<meta name=\"author\" content=\"Acme Reports\">",
           "<title>Sales</title>",
           "<p class=\"periodo\">Period 01/2025 to 03/2025</p>",
           "<p class=\"filtro\">Regions: N</p>",
           // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line cut in two
           "<span class=\"heading\">North region</span><span class=\"heading-right\">Issued "
           "02/04/2025</span>",
           "<th scope=\"col\" class=\"periodo\">Quarter<small>whole</small></th>",
           "<tr class=\"opening level2\"><th scope=\"rowgroup\" colspan=\"6\">Store 7 Seventh</th>",
           "<tr class=\"detail\"><th scope=\"row\">Tickets</th><td>1,200</td><td></td>"
           "<td>900</td><td class=\"periodo\">2,100</td>",
           "<tr class=\"breakdown\"><th scope=\"row\">Online</th><td>200</td>",
           "<tr class=\"subtotal level2\"><th scope=\"row\">Store total</th><td>10.50</td>",
           "<tr class=\"closing level1\"><th scope=\"rowgroup\" colspan=\"6\">End of North</th>",
           "<section class=\"pagina quebra\">",
       })
    EXPECT_TRUE(Shows(html, text)) << text;
}

TEST_F(MadeUpReport, Xlsx) {
  XlsxOptions options;
  options.locale = LocaleSettings::FromTag("en-US");
  // The tag decides how dates and month names are written in the sheet: the run's 2025-04-02 shows
  // as 4/2/2025 and the first month as "January 2025".
  const json book = nrwtest::ReadXlsxFacts(RenderXlsx(Printed(), Definition(), options));
  EXPECT_EQ(book["properties"]["title"], "Sales");
  EXPECT_EQ(book["properties"]["creator"], "Acme Reports");

  // [title, outline level, bold, first value] of every row of the report sheet.
  json rows = json::array();
  // A cell is read back as an array of column, type, value, number format and bold, with the
  // formula added when there is one. Index 2 is therefore the value and 4 the bold mark.
  for (const json& row : book["sheets"][0]["rows"]) {
    const json& cells = row["cells"];
    rows.push_back(
        {cells[0][2], row["level"], cells[0][4], cells.size() > 1 ? cells[1][2] : json(nullptr)});
  }
  // Outline levels sit one below the report's group levels: the store's opening and closing, level
  // 2, are at 1, and the rows of figures inside it at 2. The region's row at level 0 comes from
  // the page heading, as no line opens level 1.
  EXPECT_EQ(rows, json::parse(R"([
      ["Sales", 0, true, null],
      ["Period 01/2025 to 03/2025", 0, false, null],
      ["Issued 4/2/2025", 0, false, null],
      ["Regions: N", 0, false, null],
      ["Line", 0, true, "January 2025"],
      ["North region", 0, true, null],
      ["Store 7 Seventh", 1, true, null],
      ["Tickets", 2, false, 1200],
      ["Online", 2, false, 200],
      ["Per day", 2, false, 13.33],
      ["Store total", 2, true, 10.5],
      ["End of store 7", 1, false, null],
      ["End of North", 0, false, null],
      ["South region", 0, true, null],
      ["Store 9 Ninth", 1, true, null],
      ["Tickets", 2, false, 5],
      ["End of South", 0, false, null]])"));

  // The period column: its heading, and each row's formula of its rule with the value it
  // computes.
  const json& sheet = book["sheets"][0];
  // Finds the first row with the title, so "Tickets" means North's row, and returns the row's
  // number with its last cell, the period column. A missing title throws and fails the test with
  // the name that was sought.
  const auto periodCell = [&](const std::string& title) {
    for (const json& row : sheet["rows"]) {
      if (row["cells"][0][2] == title)
        return std::make_pair(row["row"].get<int>(), row["cells"].back());
    }
    throw std::runtime_error("no row " + title);
  };
  // The heading and subheading of the definition's period column are joined with a blank. Column 5
  // is E, after the line's title in A and the months in B to D.
  EXPECT_EQ(periodCell("Line").second,
            json::parse(R"([5, "s", "Quarter whole", "General", true])"));
  const auto [tickets, ticketsTotal] = periodCell("Tickets");
  // "soma" becomes a sum over the three month cells, 2100. The row number is taken from the sheet
  // so that added rows above do not break the check.
  EXPECT_EQ(ticketsTotal,
            json({5, "n", 2100, "0", false, fmt::format("=SUM(B{0}:D{0})", tickets)}));
  const auto [online, onlineTotal] = periodCell("Online");
  // "media:1,3" becomes the cells of months 1 and 3, B and D, over a fixed 2. The empty March thus
  // lowers the average to 100.
  EXPECT_EQ(onlineTotal,
            json({5, "n", 100, "0.00", false, fmt::format("=SUM(B{0},D{0})/2", online)}));
  const auto [perDay, perDayTotal] = periodCell("Per day");
  // In "razao:t1/90" the t1 is the total of the line of kind 1, so the formula points at the
  // period cell of the Tickets row. The test for a zero divisor yields an empty text in place of a
  // division error.
  EXPECT_EQ(perDayTotal[5], fmt::format("=IF((90)=0,\"\",(E{})/(90))", tickets));
  // The cell holds the full quotient 2100 / 90 = 23.333..., not the printed 23.33, hence the
  // comparison with a small tolerance.
  EXPECT_NEAR(perDayTotal[2].get<double>(), 2100.0 / 90, 1e-9);
  EXPECT_EQ(perDayTotal[3], "0.00");

  const json& data = book["sheets"][1];
  ASSERT_EQ(data["tables"].size(), 1u);
  EXPECT_EQ(data["tables"][0]["ref"], "A1:H13");  // three lines of figures, then one, 3 months
  EXPECT_EQ(data["tables"][0]["columns"],
            json::parse(R"(["Region", "Region name", "Store", "Store name", "Kind", "Line",
                            "Month", "Amount"])"));
  // Row 0 holds the headings, so this is the first data row. The store code "7" is stored as a
  // number while the region code "N" stays text, and the month is a date on its first day shown as
  // yyyy-mm.
  EXPECT_EQ(data["rows"][1]["cells"], json::parse(R"([[1,"s","N","General",false],
      [2,"s","North","General",false],[3,"n",7,"General",false],
      [4,"s","Seventh","General",false],[5,"n",1,"General",false],
      [6,"s","Tickets","General",false],[7,"d","2025-01-01T00:00:00","yyyy-mm",false],
      [8,"n",1200,"0",false]])"));

  // The sheet the definition names for the subtotals: the data rows and the subtotal's,
  // marked in a last column.
  const json& totals = book["sheets"][2];
  EXPECT_EQ(totals["name"], "By store");
  ASSERT_EQ(totals["tables"].size(), 1u);
  // The table takes the sheet's name with an underscore, as table names cannot hold blanks.
  EXPECT_EQ(totals["tables"][0]["name"], "By_store");
  // The 12 data rows, the subtotal's 3 and the heading make 16 rows. The mark adds a ninth column,
  // I.
  EXPECT_EQ(totals["tables"][0]["ref"], "A1:I16");
  EXPECT_EQ(totals["tables"][0]["columns"].back(), "Totals of");
  int storeRows = 0;
  for (const json& row : totals["rows"]) {
    const json& cells = row["cells"];
    // Picks the rows whose last cell holds the subtotal's nrwSubtotal value. The heading row ends
    // in "Totals of" and is passed over.
    if (cells.back()[2] == "Store") {
      ++storeRows;
      EXPECT_EQ(cells[5][2], "Store total");
    }
  }
  // One subtotal line over three months gives three rows.
  EXPECT_EQ(storeRows, 3);
  EXPECT_EQ(book["sheets"][3]["name"], "Parâmetros");
}

TEST_F(MadeUpReport, Csv) {
  std::ostringstream out;
  RenderCsv(Printed(), Definition(), CsvOptions{}, out);
  // Each line of figures gives one row for each month, with the group codes and names in front.
  // The numbers are the plain values, so March of "Per day" is 10 although "10.00" is shown, and
  // an empty month is written as 0.
  const std::string members =
      "N,North,7,Seventh,1,Tickets,2025-01-01,1200\r\n"
      "N,North,7,Seventh,1,Tickets,2025-02-01,0\r\n"
      "N,North,7,Seventh,1,Tickets,2025-03-01,900\r\n"
      "N,North,7,Seventh,2,Online,2025-01-01,200\r\n"
      "N,North,7,Seventh,2,Online,2025-02-01,0\r\n"
      "N,North,7,Seventh,2,Online,2025-03-01,0\r\n"
      "N,North,7,Seventh,4,Per day,2025-01-01,13.33\r\n"
      "N,North,7,Seventh,4,Per day,2025-02-01,0\r\n"
      "N,North,7,Seventh,4,Per day,2025-03-01,10\r\n";
  const std::string south =
      "S,South,9,Ninth,1,Tickets,2025-01-01,0\r\n"
      "S,South,9,Ninth,1,Tickets,2025-02-01,5\r\n"
      "S,South,9,Ninth,1,Tickets,2025-03-01,0\r\n";
  // With default options the "Store total" rows are absent, so that adding up a column does not
  // count those figures twice.
  EXPECT_EQ(out.str(),
            "Region,Region name,Store,Store name,Kind,Line,Month,Amount\r\n" + members + south);

  // With the subtotals: their rows too, in print order, and the column that marks them.
  CsvOptions withSubtotals;
  withSubtotals.subtotals = true;
  std::ostringstream all;
  RenderCsv(Printed(), Definition(), withSubtotals, all);
  // Adds the mark as one more field at the end of each row; an empty mark leaves just the trailing
  // comma. The rows come by value because the loop consumes them.
  const auto marked = [](std::string rows, const std::string& mark) {
    std::string out;
    // Each pass removes the row it has handled, line end included, and the loop stops when no line
    // end is left. A last row without one would be lost, so the texts above all end in a line
    // break.
    for (size_t at; (at = rows.find("\r\n")) != std::string::npos; rows.erase(0, at + 2))
      out += rows.substr(0, at) + "," + mark + "\r\n";
    return out;
  };
  // The subtotal's rows stand between North's and South's, where the subtotal was printed, and not
  // gathered at the end.
  EXPECT_EQ(all.str(), "Region,Region name,Store,Store name,Kind,Line,Month,Amount,Totals of\r\n" +
                           marked(members, "") +
                           marked("N,North,7,Seventh,9,Store total,2025-01-01,10.5\r\n"
                                  "N,North,7,Seventh,9,Store total,2025-02-01,0\r\n"
                                  "N,North,7,Seventh,9,Store total,2025-03-01,0\r\n",
                                  "Store") +
                           marked(south, ""));
}

}  // namespace
}  // namespace nrw
