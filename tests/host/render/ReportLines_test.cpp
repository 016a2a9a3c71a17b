// Reading report lines from the machine values of a printed document.
#include "render/ReportLines.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/render/ReportDocument.h"

namespace nrw::render {
namespace {

using nrw::testing::Line;
using nrw::testing::SmallReport;
using nrw::testing::Values;

TEST(ReportLines, ReadsTheRunAndEveryLineInPrintOrder) {
  const ReportLines report = ReadReportLines(SmallReport());
  EXPECT_EQ(report.run.firstMonth, "2025-12");
  EXPECT_EQ(report.run.lastMonth, "2026-01");
  ASSERT_EQ(report.run.months.size(), 2u);
  EXPECT_EQ(report.run.months[0].year, 2025);
  EXPECT_EQ(report.run.months[0].month, 12);
  EXPECT_EQ(report.run.months[1].year, 2026);
  EXPECT_EQ(report.run.months[1].month, 1);
  EXPECT_EQ(report.run.emission, "2026-02-15");
  EXPECT_EQ(report.run.establishmentFilter, "2");
  EXPECT_EQ(report.run.companyFilter, "");

  ASSERT_EQ(report.lines.size(), 6u);  // the page heading and the rules are no lines
  const ReportLine& group = report.lines[0];
  EXPECT_EQ(group.kind, LineKind::Group);
  EXPECT_EQ(group.level, 2);
  EXPECT_EQ(group.group.Depth(), 2);
  EXPECT_EQ(group.title, "    Filial: 0002-Filial Sul");
  EXPECT_EQ(group.companyHeading, "0001-Ação; \"Norte\"");

  const ReportLine& count = report.lines[1];
  EXPECT_EQ(count.kind, LineKind::Indicator);
  EXPECT_EQ(count.type, 1);
  EXPECT_EQ(count.measure, Measure::Count);
  EXPECT_EQ(count.values[0], "69");
  EXPECT_EQ(count.numbers[0], 69);
  EXPECT_EQ(count.values[1], "");
  EXPECT_EQ(count.numbers[1], 0);

  const ReportLine& cost = report.lines[2];
  EXPECT_EQ(cost.kind, LineKind::Detail);
  EXPECT_EQ(cost.type, 18);
  EXPECT_EQ(cost.measure, Measure::Money);
  EXPECT_EQ(cost.title, "INSS, \"empresa\"");  // trailing blanks dropped
  EXPECT_DOUBLE_EQ(cost.numbers[0], 1287974.64);
  EXPECT_DOUBLE_EQ(cost.numbers[1], -0.5);

  EXPECT_EQ(report.lines[3].measure, Measure::Hours);
  EXPECT_DOUBLE_EQ(report.lines[3].numbers[1], 43.5);
  EXPECT_EQ(report.lines[4].kind, LineKind::Total);
  EXPECT_EQ(report.lines[4].level, 2);
  EXPECT_EQ(report.lines[5].level, 1);
  EXPECT_EQ(report.lines[5].group.company, "1");
  EXPECT_EQ(report.lines[5].group.establishmentName, "Filial Sul");
}

TEST(ReportLines, NamesMatchIgnoringCase) {
  Document document;
  document.sections = {Line(
      11,
      {{"NRWLINHA", "indicador"}, {"nrwtipo", "7"}, {"NrwMedida", "moeda"}, {"nrwv2", "10.25"}})};
  const ReportLines report = ReadReportLines(document);
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0].type, 7);
  EXPECT_DOUBLE_EQ(report.lines[0].numbers[1], 10.25);
}

TEST(ReportLines, AnEmptyDocumentHasNoLinesAndNoMonths) {
  const ReportLines report = ReadReportLines(Document{});
  EXPECT_TRUE(report.lines.empty());
  EXPECT_TRUE(report.run.months.empty());
}

// A renderer must not guess: a value that breaks its contract stops the rendering, naming
// the value and where it was printed.
TEST(ReportLines, RefusesValuesThatBreakTheirContract) {
  const Values indicator = {{"nrwLinha", "indicador"}, {"nrwTipo", "1"}, {"nrwMedida", "contagem"}};
  struct Case {
    Values change;
    const char* named;
  } const cases[] = {
      {{{"nrwV1", "1.234,50"}}, "nrwV1 '1.234,50'"},
      {{{"nrwV2", "1e3"}}, "nrwV2 '1e3'"},
      {{{"nrwV1", "12."}}, "nrwV1 '12.'"},
      {{{"nrwV1", "-"}}, "nrwV1 '-'"},
      {{{"nrwV1", "43:00"}}, "nrwV1 '43:00'"},
      {{{"nrwMedida", "percent"}}, "nrwMedida 'percent'"},
      {{{"nrwTipo", "x"}}, "nrwTipo 'x'"},
      {{{"nrwLinha", "cabecalho"}}, "nrwLinha 'cabecalho'"},
      {{{"nrwEmpresa", ""}}, "nrwEmpresa ''"},
      {{{"nrwMeses", "13"}}, "nrwMeses '13'"},
      {{{"nrwMes2", "2026-13"}}, "nrwMes2 '2026-13'"},
      {{{"nrwMes1", "12/2025"}}, "nrwMes1 '12/2025'"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.named);
    PrintedSection section = Line(11, indicator);
    for (const auto& [name, value] : test.change) {
      const auto same = [&](const auto& entry) { return entry.first == name; };
      const auto found = std::find_if(section.values.begin(), section.values.end(), same);
      if (found != section.values.end())
        found->second = value;
      else
        section.values.emplace_back(name, value);
    }
    Document document;
    document.sections = {section};
    try {
      ReadReportLines(document);
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("page 1, section 11: ") + test.named + " is not valid");
    }
  }
}

// A group or closing line has no values to check; its level is what the outline needs.
TEST(ReportLines, AGroupLineNeedsItsLevel) {
  Document document;
  document.sections = {Line(10, {{"nrwLinha", "total"}, {"nrwNivel", "4"}})};
  EXPECT_THROW(ReadReportLines(document), Exception);
}

}  // namespace
}  // namespace nrw::render
