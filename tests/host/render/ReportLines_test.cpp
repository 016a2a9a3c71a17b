// Reading the report lines of a printed document: roles from the definition, the line's
// meaning from its machine values, and the refusals of what breaks either.
#include "render/ReportLines.h"

#include <gtest/gtest.h>

#include "host/render/ReportDocument.h"
#include "support/ReportFixture.h"

namespace nrw::render {
namespace {

using nrw::testing::Changed;
using nrw::testing::Line;
using nrw::testing::PagedReport;
using nrw::testing::SmallReport;
using nrw::testing::Values;

// Picks one of a cell's two forms so that a row's month columns compare in a single equality: the
// printed text ("69,00") or the machine value ("69"). The returned views own no characters, so
// what the cells refer to must outlive the result.
std::vector<std::string_view> Texts(const std::vector<Cell>& cells, bool plain) {
  std::vector<std::string_view> texts;
  for (const Cell& cell : cells)
    texts.push_back(plain ? cell.plain : cell.text);
  return texts;
}

TEST(ReportLines, ReadsTheRunAndEveryLineInPrintOrder) {
  const Document document = SmallReport();  // the lines' texts are views into it
  // The definition says what a section number means and the document brings the values, so both go
  // in. The checks below first cover what holds for the whole run, then the lines by index.
  const ReportLines report = ReadReportLines(document, nrwtest::BundledDefinition());
  ASSERT_EQ(report.months.size(), 2u);
  EXPECT_EQ(report.months[0].year, 2025);
  EXPECT_EQ(report.months[0].month, 12);
  EXPECT_EQ(report.months[1].year, 2026);
  EXPECT_EQ(report.months[1].month, 1);
  // These come from R2 and R3 of the printed section 8, while the years and months above come from
  // nrwMes1 and nrwMes2.
  EXPECT_EQ(report.monthNames, (std::vector<std::string_view>{"dezembro", "janeiro"}));
  EXPECT_EQ(report.title, "Indicadores Econômicos e Sociais");
  // The run carries the date twice: pDataEmissao as 15/02/2026 for display and nrwEmissao as
  // 2026-02-15. The emission is the machine form; the display form turns up only in the heading
  // texts below.
  EXPECT_EQ(report.emission, "2026-02-15");
  EXPECT_EQ(report.period, "Competência: 12/2025 a 01/2026");
  // The filter nrwFiltroEstab with value "2" becomes a labelled text; filters the run did not set
  // add no entry.
  EXPECT_EQ(report.filters, (std::vector<std::string>{"Filiais: 2"}));

  // The page heading and what it printed are no lines; rules are.
  ASSERT_EQ(report.lines.size(), 7u);
  ASSERT_EQ(report.keys.size(), 1u);  // every line of the one establishment shares its group
  const GroupKey& key = report.keys[0];
  // The key has three parts even when a group uses fewer: company, establishment, then an empty
  // one. Depth counts the filled parts, here 2, and an opening line may not name a deeper level
  // than that.
  EXPECT_EQ(key.parts, (std::vector<GroupPart>{{"1", "Ação; \"Norte\""}, {"2", "Filial Sul"}, {}}));
  EXPECT_EQ(key.Depth(), 2);
  ASSERT_EQ(report.headings.size(), 1u);
  // The company text and the emission date are kept once and shared: lines refer to a heading by
  // index instead of holding a copy.
  EXPECT_EQ(report.headings[0],
            (std::vector<std::string>{"0001-Ação; \"Norte\"", "Emissão: 15/02/2026"}));

  // Index 0 is the fourth printed section. The three before it are flagged as page headings and
  // dropped, although the first of them carries the same indicator values as a real line.
  const ReportLine& group = report.lines[0];
  EXPECT_EQ(group.kind, LineKind::GroupOpening);
  EXPECT_EQ(group.level, 2);
  // The leading blanks are the indentation of the level and must survive; only trailing blanks are
  // trimmed, as the breakdown line further down shows.
  EXPECT_EQ(group.title, "    Filial: 0002-Filial Sul");
  EXPECT_TRUE(group.cells.empty());

  const ReportLine& count = report.lines[1];
  EXPECT_EQ(count.kind, LineKind::Detail);
  EXPECT_EQ(count.type, 1);
  EXPECT_EQ(count.measure, Measure::Count);
  // C1 is the title, so the month cells start at C2. C3 was not printed, yet its cell exists with
  // empty text: a row has one cell for each month of the run, and the index of a cell is the index
  // of its month.
  EXPECT_EQ(Texts(count.cells, false), (std::vector<std::string_view>{"69,00", ""}));
  EXPECT_EQ(Texts(count.cells, true), (std::vector<std::string_view>{"69", ""}));
  EXPECT_EQ(count.cells[0].number, 69);
  // An empty figure also reads as the number 0. Code that must tell "no value" from zero has to
  // look at the cell's plain text, not at its number.
  EXPECT_EQ(count.cells[1].number, 0);

  const ReportLine& cost = report.lines[2];
  // The kind value "detalhe" gives a Breakdown, while "indicador" gives a Detail: the Portuguese
  // word and the enumerator that resembles it are not a pair.
  EXPECT_EQ(cost.kind, LineKind::Breakdown);
  EXPECT_EQ(cost.type, 18);
  EXPECT_EQ(cost.measure, Measure::Money);
  EXPECT_EQ(cost.title, "INSS, \"empresa\"");  // trailing blanks dropped
  EXPECT_DOUBLE_EQ(cost.cells[0].number, 1287974.64);
  EXPECT_DOUBLE_EQ(cost.cells[1].number, -0.5);

  EXPECT_EQ(report.lines[3].measure, Measure::Hours);
  // The printed text is 43:30 but the figure comes from nrwV2, in decimal hours: 43 + 30/60 =
  // 43.5.
  EXPECT_DOUBLE_EQ(report.lines[3].cells[1].number, 43.5);
  EXPECT_EQ(report.lines[4].kind, LineKind::GroupClosing);
  EXPECT_EQ(report.lines[4].level, 2);
  EXPECT_EQ(report.lines[5].level, 1);
  EXPECT_EQ(report.lines[6].kind, LineKind::Rule);
  // One group opening makes one block. The two closing lines, for the establishment and for the
  // company, stay in it.
  EXPECT_EQ(report.blocks, 1);
}

TEST(ReportLines, CountsGroupsAndKeepsHeadingsAndAskedPageEnds) {
  const Document document = PagedReport();
  const ReportLines report = ReadReportLines(document, nrwtest::BundledDefinition());
  // R1 of the printed section 8 wins over the title the definition would supply.
  EXPECT_EQ(report.title, "Indicadores");
  EXPECT_EQ(report.blocks, 2);
  EXPECT_EQ(report.keys.size(), 2u);  // establishment 1, then 2
  // One row of the expected table; the table is compared field by field with the line at the same
  // index.
  struct Expected {
    LineKind kind;
    int level;
    const char* title;
    int block;
    bool pageEndBefore;
  };
  // Of the 17 printed sections 6 are page headings, which leaves these 11 lines. Three headings of
  // page 2 carry the asked page end, but it lands once, on the first line after them. The block
  // number rises at the second opening, not at the company's closing line, and rules and data rows
  // have level 0 although their group is two deep.
  const Expected expected[] = {
      {LineKind::GroupOpening, 2, "    Filial: 0001-Matriz", 0, false},
      {LineKind::Rule, 0, "", 0, false},
      {LineKind::Detail, 0, "Admissões no Mês", 0, false},
      {LineKind::Breakdown, 0, "Sexo - Feminino", 0, false},
      {LineKind::Rule, 0, "", 0, false},
      {LineKind::GroupClosing, 2, "    Total da Filial: 0001-Matriz", 0, false},
      {LineKind::GroupClosing, 1, "Total da Empresa: 0001-Alfa", 0, false},
      {LineKind::Rule, 0, "", 0, false},  // the rule after a company closes stays with it
      {LineKind::GroupOpening, 2, "    Filial: 0002-Norte <b>&\"'", 1, true},
      {LineKind::Detail, 0, "Admissões no Mês", 1, false},
      {LineKind::GroupClosing, 1, "Total da Empresa: 0001-Alfa", 1, false},
  };
  // Fatal on purpose: the loop indexes the expected table by the report's line count, so a longer
  // report would read past its end.
  ASSERT_EQ(report.lines.size(), std::size(expected));
  for (size_t i = 0; i < report.lines.size(); ++i) {
    const ReportLine& line = report.lines[i];
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(line.kind, expected[i].kind);
    EXPECT_EQ(line.level, expected[i].level);
    EXPECT_EQ(line.title, expected[i].title);
    EXPECT_EQ(line.block, expected[i].block);
    EXPECT_EQ(line.pageEndBefore, expected[i].pageEndBefore);
    EXPECT_EQ(report.headings.at(line.heading),
              (std::vector<std::string>{"0001-Alfa", "Emissão: 15/01/2026"}));
  }
  EXPECT_EQ(report.KeyOf(report.lines[9]).parts[1].code, "2");
  EXPECT_EQ(report.headings.size(), 1u);  // one company heading all along
  EXPECT_EQ(report.filters, (std::vector<std::string>{"Empresas: 1-3"}));
}

TEST(ReportLines, NamesMatchIgnoringCase) {
  Document document;
  // The names differ in case from those the other tests use, for machine values and for the
  // printed C3 alike. The figure and the text must still meet in the same cell, that of the second
  // month.
  document.sections = {Line(11, {{"NRWLINHA", "indicador"},
                                 {"nrwtipo", "7"},
                                 {"NrwMedida", "moeda"},
                                 {"nrwv2", "10.25"},
                                 {"c3", "10,25"}})};
  const ReportLines report = ReadReportLines(document, nrwtest::BundledDefinition());
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0].type, 7);
  EXPECT_DOUBLE_EQ(report.lines[0].cells[1].number, 10.25);
  EXPECT_EQ(report.lines[0].cells[1].text, "10,25");
}

TEST(ReportLines, AnEmptyDocumentHasTheDefinitionsTitleAndNoLines) {
  // With nothing printed there is no R1 to read, so the title falls back to the definition's.
  // Missing months are no error here, whereas a printed line with an empty nrwMeses is refused.
  const ReportLines report = ReadReportLines(Document{}, nrwtest::BundledDefinition());
  EXPECT_EQ(report.title, "Indicadores Econômicos e Sociais");
  EXPECT_TRUE(report.lines.empty());
  EXPECT_TRUE(report.months.empty());
  EXPECT_EQ(report.blocks, 0);
}

// A renderer must not guess: a value that breaks its contract stops the rendering, naming
// the value and where it was printed.
TEST(ReportLines, RefusesValuesThatBreakTheirContract) {
  // The smallest valid lines for sections 11 and 10. Each case below alters one value of one of
  // them, so the error can only come from that value.
  const Values indicator = {{"nrwLinha", "indicador"}, {"nrwTipo", "1"}, {"nrwMedida", "contagem"}};
  const Values opening = {{"nrwLinha", "grupo"}, {"nrwNivel", "2"}};
  // The section picks the base line, and the last field is the part of the message that quotes the
  // name and the refused text. Many refused texts are valid display forms, such as 1.234,50, 43:00
  // or 12/2025: machine values have a stricter form of their own.
  struct Case {
    int section;
    Values change;
    const char* named;
  } const cases[] = {
      {11, {{"nrwV1", "1.234,50"}}, "nrwV1 '1.234,50'"},
      {11, {{"nrwV2", "1e3"}}, "nrwV2 '1e3'"},
      {11, {{"nrwV1", "12."}}, "nrwV1 '12.'"},
      {11, {{"nrwV1", "-"}}, "nrwV1 '-'"},
      {11, {{"nrwV1", "43:00"}}, "nrwV1 '43:00'"},
      {11, {{"nrwMedida", "percent"}}, "nrwMedida 'percent'"},
      {11, {{"nrwTipo", "x"}}, "nrwTipo 'x'"},
      {11, {{"nrwTipo", "-1"}}, "nrwTipo '-1'"},
      {11, {{"nrwLinha", "cabecalho"}}, "nrwLinha 'cabecalho'"},
      {11, {{"nrwLinha", "grupo"}}, "nrwLinha 'grupo'"},  // a kind of another section
      {11, {{"nrwEmpresa", ""}}, "nrwEmpresa ''"},
      {11, {{"nrwMeses", "13"}}, "nrwMeses '13'"},
      {11, {{"nrwMeses", ""}}, "nrwMeses ''"},
      {11, {{"nrwMes2", "2026-13"}}, "nrwMes2 '2026-13'"},
      {11, {{"nrwMes1", "12/2025"}}, "nrwMes1 '12/2025'"},
      {11, {{"nrwEmissao", "15/02/2026"}}, "nrwEmissao '15/02/2026'"},
      {10, {{"nrwNivel", "4"}}, "nrwNivel '4'"},
      {10, {{"nrwNivel", "0"}}, "nrwNivel '0'"},
      {10, {{"nrwNivel", "3"}}, "nrwNivel '3'"},  // deeper than the line's group
      {10, {{"nrwNivel", ""}}, "nrwNivel ''"},
      {10, {{"nrwLinha", ""}}, "nrwLinha ''"},
  };
  const ReportDefinition definition = nrwtest::BundledDefinition();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.named);
    Document document;
    document.sections = {
        Changed(Line(test.section, test.section == 11 ? indicator : opening), test.change)};
    // The exception is caught by hand because the whole message matters. ADD_FAILURE runs only if
    // the reader returns normally.
    try {
      ReadReportLines(document, definition);
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      // For the first case this is "page 1, section 11: nrwV1 '1.234,50' is not valid". The page
      // is 1 because Line builds its sections on page 1.
      EXPECT_EQ(std::string(error.what()), "page 1, section " + std::to_string(test.section) +
                                               ": " + test.named + " is not valid");
    }
  }
}

TEST(ReportLines, RefusesWhatTheDefinitionDoesNotDeclare) {
  Document document;
  // The text renderer prints a blank line for a section its layout lacks; this reader stops
  // instead, since without a declared role the line has no meaning.
  document.sections = {Line(42, {{"nrwLinha", "indicador"}})};
  try {
    ReadReportLines(document, nrwtest::BundledDefinition());
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()),
              "page 1, section 42: the report definition kvrIndicadores has no such section");
  }

  // A definition whose sections have no roles cannot be laid out by its structure.
  ReportDefinition bare = nrwtest::BundledDefinition();
  // A section gets its role either directly or from the roles chosen by its kind value, so both
  // must be emptied to leave it without one. The loop alters a local copy of the definition.
  for (auto& [number, section] : bare.sections) {
    section.role = SectionRole::None;
    section.roles.clear();
  }
  // The empty document shows that the definition itself is checked, before any line is read.
  EXPECT_THROW(ReadReportLines(Document{}, bare), Exception);
  ReportDefinition noGroups = nrwtest::BundledDefinition();
  noGroups.groups.clear();
  EXPECT_THROW(ReadReportLines(Document{}, noGroups), Exception);
}

// A section of one role needs no kind value; a section without a role is skipped; a
// subtotal has a level and figures.
TEST(ReportLines, ASectionsRoleComesFromTheDefinition) {
  ReportDefinition definition = nrwtest::BundledDefinition();
  // With the choice by kind removed, the single role set next decides, which is why the line
  // printed below has no nrwLinha.
  definition.sections[10].roles.clear();
  definition.sections[10].role = SectionRole::Subtotal;
  definition.sections[9].role = SectionRole::None;
  Document document;
  document.sections = {Line(10, {{"nrwNivel", "2"},
                                 {"nrwTipo", "3"},
                                 {"nrwMedida", "moeda"},
                                 {"C14", "Subtotal"},
                                 {"nrwV1", "2.5"},
                                 {"nrwSubtotal", "Filial"}}),
                       Line(9, {})};
  const ReportLines report = ReadReportLines(document, definition);
  // Two sections were printed; the rule is skipped because section 9 has just lost its role.
  ASSERT_EQ(report.lines.size(), 1u);
  const ReportLine& line = report.lines[0];
  EXPECT_EQ(line.kind, LineKind::Subtotal);
  EXPECT_EQ(line.level, 2);
  // A subtotal has figures but is not a data row, so code that adds up or exports data rows can
  // leave it out and not count the same amounts twice.
  EXPECT_TRUE(line.HasFigures());
  EXPECT_FALSE(line.IsDataRow());
  EXPECT_EQ(line.title, "Subtotal");
  EXPECT_EQ(line.subtotal, "Filial");
  EXPECT_DOUBLE_EQ(line.cells[0].number, 2.5);
  EXPECT_EQ(line.cells[0].text, "");  // the section lays out no month
}

// The period column, a company's subtotal after its closing line and the whole report's
// subtotal, with the rules of their period figures.
TEST(ReportLines, ReadsThePeriodColumnAndTheSubtotals) {
  const Document document = nrw::testing::TotalsReport();
  const ReportLines report = ReadReportLines(document, nrwtest::BundledDefinition());
  // Set by nrwColunaTotal being "1" in the run's values.
  EXPECT_TRUE(report.periodColumn);
  EXPECT_TRUE(report.hasSubtotals);
  // The breakdown flag is separate from the kind because a subtotal can be of either sort of row:
  // "subtotal" gives a Subtotal without the flag, "subtotalDetalhe" a Subtotal with it.
  struct Expected {
    LineKind kind;
    bool breakdown;
    int level;
    const char* subtotal;
    const char* total;
    PeriodRule::Kind rule;
    int block;
  };
  using enum PeriodRule::Kind;
  // Five of the 16 printed sections are page headings, leaving 11 lines. Sections that print no
  // period figure have an empty total and the rule kind None; section 13 reads as a Rule, as
  // section 9 does elsewhere.
  const Expected expected[] = {
      {LineKind::GroupOpening, false, 2, "", "", None, 0},
      {LineKind::Detail, false, 0, "", "70,00", Average, 0},
      {LineKind::Detail, false, 0, "", "3,00", Sum, 0},
      {LineKind::Detail, false, 0, "", "4,29", Ratio, 0},
      {LineKind::Breakdown, true, 0, "", "40,50", Average, 0},
      {LineKind::GroupClosing, false, 1, "", "", None, 0},
      // A company's subtotal follows its closing line and is still of its block.
      {LineKind::Subtotal, false, 1, "Empresa", "70,00", Average, 0},
      {LineKind::Subtotal, true, 1, "Empresa", "40,50", Average, 0},
      {LineKind::Rule, false, 0, "", "", None, 0},
      // The whole report's block: no group code, level 0.
      {LineKind::GroupClosing, false, 0, "", "", None, 1},
      {LineKind::Subtotal, false, 0, "Geral", "3,00", Sum, 1},
  };
  ASSERT_EQ(report.lines.size(), std::size(expected));
  for (size_t i = 0; i < report.lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const ReportLine& line = report.lines[i];
    EXPECT_EQ(line.kind, expected[i].kind);
    EXPECT_EQ(line.breakdown, expected[i].breakdown);
    EXPECT_EQ(line.level, expected[i].level);
    EXPECT_EQ(line.subtotal, expected[i].subtotal);
    EXPECT_EQ(line.total.text, expected[i].total);
    EXPECT_EQ(line.rule.kind, expected[i].rule);
    EXPECT_EQ(line.block, expected[i].block);
  }
  EXPECT_EQ(report.blocks, 2);
  const ReportLine& average = report.lines[1];
  EXPECT_EQ(average.total.plain, "70.00");
  EXPECT_DOUBLE_EQ(average.total.number, 70);
  // The rule is written "media:1,2" with months counted from 1 and is stored as indexes from 0,
  // ready to pick cells. Here the average of 69 and 71 is the 70 above.
  EXPECT_EQ(average.rule.months, (std::vector<int>{0, 1}));
  // "razao:t2+t3/t1+t4*100" does not follow the usual precedence: it means (t2 + t3) / (t1 + t4) *
  // 100. With the period figures of this document, 3 for type 2 and 70 for type 1, and no rows of
  // types 3 and 4, that is 4.29, as printed.
  const PeriodRule& ratio = report.lines[3].rule;
  EXPECT_EQ(report.lines[3].measure, Measure::Rate);
  ASSERT_EQ(ratio.numerator.size(), 2u);
  EXPECT_EQ(ratio.numerator[0].type, 2);
  EXPECT_EQ(ratio.numerator[1].type, 3);
  ASSERT_EQ(ratio.denominator.size(), 2u);
  EXPECT_EQ(ratio.denominator[1].type, 4);
  EXPECT_DOUBLE_EQ(ratio.factor, 100);
  // A company's subtotal is of the company; the whole report's of no group.
  EXPECT_EQ(report.KeyOf(report.lines[6]).parts,
            (std::vector<GroupPart>{{"1", "Ação; \"Norte\""}, {}, {}}));
  for (const GroupPart& part : report.KeyOf(report.lines[10]).parts)
    EXPECT_EQ(part, GroupPart{});
  EXPECT_TRUE(report.lines[9].pageEndBefore);  // the whole report begins on a page of its own
}

TEST(ReportLines, PeriodRulesAsWritten) {
  // The expected terms are pairs of type and constant. A typed term has constant 0 and a constant
  // has type 0, so t7 is {7, 0} and 1234 is {0, 1234}. The factor is 1 when the rule has no "*".
  struct Case {
    const char* text;
    PeriodRule::Kind kind;
    std::vector<int> months;
    std::vector<std::pair<int, double>> numerator, denominator;
    double factor;
  };
  using enum PeriodRule::Kind;
  // "media:" without months is valid and leaves the list empty, and the last case shows that
  // constants may have decimals and a minus sign.
  const Case cases[] = {
      {"soma", Sum, {}, {}, {}, 1},
      {"media:", Average, {}, {}, {}, 1},
      {"media:2", Average, {1}, {}, {}, 1},
      {"razao:t7/1234", Ratio, {}, {{7, 0}}, {{0, 1234}}, 1},
      {"razao:t2+t3/t1+t4*100", Ratio, {}, {{2, 0}, {3, 0}}, {{1, 0}, {4, 0}}, 100},
      {"razao:0.5+t9/-2*1.5", Ratio, {}, {{0, 0.5}, {9, 0}}, {{0, -2}}, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Document document;
    // The printed and plain totals are both empty: a rule is read even when the period has no
    // figure.
    document.sections = {nrw::testing::TotalRow(
        {{"nrwLinha", "indicador"}, {"nrwTipo", "1"}, {"nrwMedida", "contagem"}}, "", "", c.text)};
    const ReportLines report = ReadReportLines(document, nrwtest::BundledDefinition());
    ASSERT_EQ(report.lines.size(), 1u);
    const PeriodRule& rule = report.lines[0].rule;
    EXPECT_EQ(rule.kind, c.kind);
    EXPECT_EQ(rule.months, c.months);
    // Turns terms into plain pairs so that a whole list compares with the expected one at once,
    // order included.
    const auto terms = [](const std::vector<PeriodRule::Term>& list) {
      std::vector<std::pair<int, double>> pairs;
      for (const PeriodRule::Term& term : list)
        pairs.emplace_back(term.type, term.constant);
      return pairs;
    };
    EXPECT_EQ(terms(rule.numerator), c.numerator);
    EXPECT_EQ(terms(rule.denominator), c.denominator);
    EXPECT_DOUBLE_EQ(rule.factor, c.factor);
  }
}

// The period column's figures and rules, and the subtotals, are read as strictly as the
// months.
TEST(ReportLines, RefusesPeriodFiguresAndSubtotalsThatBreakTheirContract) {
  const Values indicator = {{"nrwLinha", "indicador"}, {"nrwTipo", "1"}, {"nrwMedida", "contagem"}};
  // No section field is needed: these cases all start from the same section 11 row. A ratio needs
  // terms on both sides of "/", months must rise and lie within the run, and t0 is refused, type 0
  // being how a constant reads back.
  struct Case {
    Values change;
    const char* named;
  } const cases[] = {
      {{{"nrwRegra", ""}}, "nrwRegra ''"},
      {{{"nrwRegra", "sum"}}, "nrwRegra 'sum'"},
      {{{"nrwRegra", "media:0"}}, "nrwRegra 'media:0'"},
      {{{"nrwRegra", "media:3"}}, "nrwRegra 'media:3'"},  // the run has two months
      {{{"nrwRegra", "media:2,1"}}, "nrwRegra 'media:2,1'"},
      {{{"nrwRegra", "media:1,"}}, "nrwRegra 'media:1,'"},
      {{{"nrwRegra", "razao:t2"}}, "nrwRegra 'razao:t2'"},
      {{{"nrwRegra", "razao:t2/"}}, "nrwRegra 'razao:t2/'"},
      {{{"nrwRegra", "razao:x/t1"}}, "nrwRegra 'razao:x/t1'"},
      {{{"nrwRegra", "razao:t0/t1"}}, "nrwRegra 'razao:t0/t1'"},
      {{{"nrwRegra", "razao:t2/t1*y"}}, "nrwRegra 'razao:t2/t1*y'"},
      {{{"nrwTotal", "1.234,50"}}, "nrwTotal '1.234,50'"},
      {{{"nrwColunaTotal", "sim"}}, "nrwColunaTotal 'sim'"},
      // A subtotal says what it totals; a line that is none does not.
      {{{"nrwLinha", "subtotal"}, {"nrwNivel", "1"}}, "nrwSubtotal ''"},
      {{{"nrwSubtotal", "Filial"}}, "nrwSubtotal 'Filial'"},
      // The whole report's subtotal is of no group.
      {{{"nrwLinha", "subtotal"}, {"nrwNivel", "0"}, {"nrwSubtotal", "Geral"}}, "nrwNivel '0'"},
  };
  const ReportDefinition definition = nrwtest::BundledDefinition();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.named);
    Document document;
    // TotalRow first makes a valid row with the period column and the rule "soma"; the case's
    // change then replaces a value or adds one.
    document.sections = {
        Changed(nrw::testing::TotalRow(indicator, "1,00", "1.00", "soma"), test.change)};
    try {
      ReadReportLines(document, definition);
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("page 1, section 11: ") + test.named + " is not valid");
    }
  }

  // Without the run's period column a line carries no period figure or rule.
  for (const Values& change : {Values{{"nrwTotal", "1.00"}}, Values{{"nrwRegra", "soma"}}}) {
    Document document;
    document.sections = {Changed(Line(11, indicator), change)};
    // The first name in the change tells which of the two passes failed to throw.
    EXPECT_THROW(ReadReportLines(document, definition), Exception) << change[0].first;
  }
  // A run's period column needs the definition's.
  ReportDefinition without = definition;
  // Only the period column's caption is emptied; the row printed below is valid under the full
  // definition.
  without.captions.periodColumn = {};
  Document document;
  document.sections = {nrw::testing::TotalRow(indicator, "1,00", "1.00", "soma")};
  try {
    ReadReportLines(document, without);
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    // This message names no page or section, since the mismatch is between the run and the
    // definition, not in one line.
    EXPECT_EQ(std::string(error.what()),
              "the report definition kvrIndicadores declares no period column for the run's");
  }
}

TEST(ReportLines, PlainDecimals) {
  // The accepted form is an optional minus, digits, and a point only with digits on both sides.
  for (const char* plain : {"0", "69", "-0.50", "1287974.64"})
    EXPECT_TRUE(IsPlainDecimal(plain)) << plain;
  // General parsers such as strtod take several of these, among them "1e3", "+1", " 1" and "0x1",
  // so a check built on one would be too lenient.
  for (const char* other : {"", "-", "1.", ".5", "1e3", "+1", "1,5", " 1", "0x1"})
    EXPECT_FALSE(IsPlainDecimal(other)) << other;
}

}  // namespace
}  // namespace nrw::render
