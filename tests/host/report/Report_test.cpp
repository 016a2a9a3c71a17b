// The host report: pages laid out from section heights, the page heading and nested
// printing from the section event, snapshots of the named values, names ignoring case,
// editor frames, progress and the registry of live reports.
#include "nrw/Report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "nrw/DateTime.h"
#include "support/ReportFixture.h"

namespace nrw {
namespace {

// Heading band 1 (2 lines) plus 8 and 9 from the handler: 4 lines of heading per page.
ReportDefinition PagedDefinition(int pageHeight) {
  ReportDefinition definition;
  definition.name = "paged";
  definition.pageHeight = pageHeight;
  // Both names become declared items, so a test can tell setting an item, as with pQuebra, from
  // adding a named value, as with C1.
  for (const char* name : {"pQuebra", "pDataInicial"}) {
    ParamDef parameter;
    parameter.name = name;
    definition.parameters.push_back(parameter);
  }
  for (const auto& [number, height] :
       std::vector<std::pair<int, int>>{{1, 2}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 2}})
    definition.sections[number] = {number, height, {}, SectionRole::None, {}};
  definition.sections[20] = {20, 30, {}, SectionRole::None, {}};  // taller than any page here
  return definition;
}

// Prints sections 8 and 9 whenever the host starts a page, as the plug-in's heading does.
void InstallHeading(TnrwReport& report) {
  // The handler holds the report by reference, so it must not outlive it. Its own prints raise the
  // event again, with 8 and 9; the test for 1 lets those pass, so the nesting stops there.
  report.SetSectionEvent([&report](void*, int section) {
    if (section == 1) {
      report.PrintSection(8);
      report.PrintSection(9);
    }
  });
}

std::vector<int> SectionsOf(const Document& document) {
  std::vector<int> sections;
  for (const PrintedSection& printed : document.sections)
    sections.push_back(printed.section);
  return sections;
}

// Sections of each page, in order.
std::vector<std::vector<int>> Pages(const Document& document) {
  std::vector<std::vector<int>> pages(static_cast<size_t>(document.pageCount));
  for (const PrintedSection& printed : document.sections) {
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A page number out
    // of range is reported here, and at() then throws instead of writing outside the vector: page
    // 0 becomes a huge index through the cast.
    EXPECT_GE(printed.page, 1);
    EXPECT_LE(printed.page, document.pageCount);
    pages.at(static_cast<size_t>(printed.page - 1)).push_back(printed.section);
  }
  return pages;
}

// Printing 11 on the empty report opens page 1 first: section 1 raises the event, the handler
// prints 8 and 9 inside it, and only then does 11 follow. Section 10 finds the page open and adds
// just itself.
TEST(ReportPrinting, HeadingPrintedFromTheSectionEventNestsBeforeTheTriggeringSection) {
  TnrwReport report(PagedDefinition(60));
  std::vector<int> events;
  std::vector<void*> senders;
  report.SetSectionEvent([&](void* sender, int section) {
    events.push_back(section);
    senders.push_back(sender);
    if (section == 1) {
      // R1 is set only for the nested prints. Clearing it before the handler returns keeps it out
      // of the snapshot of 11, which is taken after the heading is complete.
      report.GetParams().SetValues("R1", "Título");
      report.PrintSection(8);
      report.PrintSection(9);
      report.GetParams().SetValues("R1", "");
    }
  });
  report.PrintSection(11);
  report.PrintSection(10);

  EXPECT_EQ(SectionsOf(report.GetDocument()), (std::vector<int>{1, 8, 9, 11, 10}));
  EXPECT_EQ(events, (std::vector<int>{1, 8, 9, 11, 10}));
  for (void* sender : senders)
    EXPECT_EQ(sender, &report);
  EXPECT_EQ(report.GetDocument().pageCount, 1);
  const auto& sections = report.GetDocument().sections;
  const auto hasR1 = [](const PrintedSection& s) {
    for (const auto& [name, value] : s.values) {
      if (name == "R1")
        return value == "Título";
    }
    return false;
  };
  EXPECT_TRUE(hasR1(sections[1]));   // 8, printed while the heading value stood
  EXPECT_FALSE(hasR1(sections[3]));  // 11, after the heading cleared it
}

// Twenty rows at six per page fill three pages and leave two rows for the fourth: 6 + 6 + 6 + 2.
TEST(ReportPrinting, EveryPageBeginsWithTheHeadingOnce) {
  TnrwReport report(PagedDefinition(10));  // 4 heading lines leave 6 rows per page
  InstallHeading(report);
  for (int row = 1; row <= 20; ++row) {
    report.GetParams().SetValues("C1", std::to_string(row));
    report.PrintSection(11);
  }
  const Document& document = report.GetDocument();
  // Must stop here on a mismatch: rowsPerPage has four entries and is indexed by page below.
  ASSERT_EQ(document.pageCount, 4);
  const std::vector<std::vector<int>> pages = Pages(document);
  const std::vector<size_t> rowsPerPage{6, 6, 6, 2};
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<int> expected{1, 8, 9};
    expected.insert(expected.end(), rowsPerPage[p], 11);
    EXPECT_EQ(pages[p], expected) << "page " << p + 1;
  }
  // The rows keep their order across pages.
  int row = 0;
  for (const PrintedSection& printed : document.sections) {
    if (printed.section != 11)
      continue;
    ++row;
    ASSERT_FALSE(printed.values.empty());
    EXPECT_EQ(printed.values.Pairs().back(),
              std::make_pair(std::string("C1"), std::to_string(row)));
  }
  EXPECT_EQ(row, 20);
}

TEST(ReportPrinting, ASectionThatDoesNotFitStartsANewPage) {
  struct Case {
    const char* what;
    std::vector<int> body;  // sections after the heading
    int pages;
  };
  const Case cases[] = {
      {"six rows fill the page exactly", {11, 11, 11, 11, 11, 11}, 1},
      {"a seventh row goes to page 2", {11, 11, 11, 11, 11, 11, 11}, 2},
      {"two lines on the last free line", {11, 11, 11, 11, 11, 12}, 2},
      {"two lines on the last two free lines", {11, 11, 11, 11, 12}, 1},
  };
  for (const Case& c : cases) {
    TnrwReport report(PagedDefinition(10));
    InstallHeading(report);
    for (int section : c.body)
      report.PrintSection(section);
    EXPECT_EQ(report.GetDocument().pageCount, c.pages) << c.what;
    if (c.pages == 2) {
      EXPECT_EQ(Pages(report.GetDocument())[1], (std::vector<int>{1, 8, 9, c.body.back()}))
          << c.what;
    }
  }
}

// Section 20 needs 30 lines and a page has 10. After a heading it is printed anyway, since a fresh
// page would give it no more room; what follows then goes to a page of its own.
TEST(ReportPrinting, ASectionTallerThanAPageLeavesNoPageWithOnlyTheHeading) {
  TnrwReport report(PagedDefinition(10));
  InstallHeading(report);
  report.PrintSection(20);
  report.PrintSection(20);
  report.PrintSection(11);
  EXPECT_EQ(Pages(report.GetDocument()),
            (std::vector<std::vector<int>>{{1, 8, 9, 20}, {1, 8, 9, 20}, {1, 8, 9, 11}}));
}

// The heading needs 4 lines and the page has 3, so section 9 already overflows while the page is
// being started. Starting another page at that point would raise the event for section 1 again and
// nest without end.
TEST(ReportPrinting, AHeadingTallerThanThePageDoesNotStartAnotherPageWhileStarting) {
  TnrwReport report(PagedDefinition(3));
  InstallHeading(report);
  report.PrintSection(11);
  EXPECT_EQ(Pages(report.GetDocument()), (std::vector<std::vector<int>>{{1, 8, 9, 11}}));
  report.PrintSection(11);
  EXPECT_EQ(report.GetDocument().pageCount, 2);
}

// The page is 60 lines high, so no case here runs out of room and a second page can come only from
// EndOfPage.
TEST(ReportPrinting, EndOfPageMakesTheNextSectionStartAPage) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // "11": print 11, "T"/"F": EndOfPage(true/false)
    std::vector<std::vector<int>> pages;
  };
  // The request is a state rather than an action: it waits for the next section, asking twice
  // changes nothing, and false takes it back. Asked before the first section, it merges with the
  // opening of page 1.
  const Case cases[] = {
      {"page end then sections", {"11", "T", "11", "11"}, {{1, 8, 9, 11}, {1, 8, 9, 11, 11}}},
      {"page end at the end adds no page", {"11", "T"}, {{1, 8, 9, 11}}},
      {"asked twice, one new page", {"11", "T", "T", "11"}, {{1, 8, 9, 11}, {1, 8, 9, 11}}},
      {"withdrawn", {"11", "T", "F", "11"}, {{1, 8, 9, 11, 11}}},
      {"asked before anything", {"T", "11"}, {{1, 8, 9, 11}}},
  };
  for (const Case& c : cases) {
    TnrwReport report(PagedDefinition(60));
    InstallHeading(report);
    for (const std::string& step : c.steps) {
      if (step == "T" || step == "F")
        report.EndOfPage(step == "T");
      else
        report.PrintSection(std::stoi(step));
    }
    EXPECT_EQ(Pages(report.GetDocument()), c.pages) << c.what;
  }
}

// Starting a due page ahead lays out the same pages as printing alone, and keeps the values
// set in between out of the page heading's snapshot.
TEST(ReportPrinting, StartingADuePageAheadKeepsLaterValuesOutOfItsHeading) {
  struct Case {
    const char* what;
    // "11"/"20": start the page ahead, set a value, print; "T": EndOfPage(true);
    // "A": start ahead only.
    std::vector<std::string> steps;
    std::vector<std::vector<int>> pages;
  };
  // In the tall case the first start opens page 1 with its heading, and the print of 20 stays
  // there although it does not fit. In the last case the second T comes while page 2 holds only
  // its heading, so it brings no third page.
  const Case cases[] = {
      {"first page", {"11"}, {{1, 8, 9, 11}}},
      {"not due: nothing", {"11", "11"}, {{1, 8, 9, 11, 11}}},
      {"asked, started ahead twice", {"11", "T", "A", "11"}, {{1, 8, 9, 11}, {1, 8, 9, 11}}},
      {"page full",
       {"11", "11", "11", "11", "11", "11", "11"},
       {{1, 8, 9, 11, 11, 11, 11, 11, 11}, {1, 8, 9, 11}}},
      {"taller than a page", {"20", "20"}, {{1, 8, 9, 20}, {1, 8, 9, 20}}},
      {"asked again on the new page", {"11", "T", "A", "T", "11"}, {{1, 8, 9, 11}, {1, 8, 9, 11}}},
  };
  for (const Case& c : cases) {
    TnrwReport report(PagedDefinition(10));
    InstallHeading(report);
    for (const std::string& step : c.steps) {
      if (step == "T") {
        report.EndOfPage(true);
      } else if (step == "A") {
        report.StartPageIfDue(11);
      } else {
        const int section = std::stoi(step);
        // The order matters: with the value set first, a page started here would take it into the
        // snapshots of 1, 8 and 9.
        report.StartPageIfDue(section);
        report.GetParams().SetValues("C1", "linha");
        report.PrintSection(section);
        report.GetParams().SetValues("C1", "");
      }
    }
    EXPECT_EQ(Pages(report.GetDocument()), c.pages) << c.what;
    for (const PrintedSection& printed : report.GetDocument().sections) {
      EXPECT_EQ(!printed.values.empty(), printed.section == 11 || printed.section == 20)
          << c.what << ", section " << printed.section;
    }
  }
}

// Covers the three ways a page begins here: page 1 with the first row, page 2 because the seventh
// row finds 4 + 6 lines used, and page 3 because EndOfPage asked for it.
TEST(ReportPrinting, TheHeadingSaysWhetherItsPageBeganAtAnAskedEnd) {
  TnrwReport report(PagedDefinition(10));
  InstallHeading(report);
  for (int row = 0; row < 7; ++row)  // the seventh row does not fit on page 1
    report.PrintSection(11);
  report.EndOfPage(true);
  report.PrintSection(11);
  std::vector<bool> asked;
  for (const PrintedSection& printed : report.GetDocument().sections) {
    // 1 and the 8 and 9 printed from its event belong to the heading.
    EXPECT_EQ(printed.pageHeading, printed.section != 11) << printed.section;
    if (printed.section == 1)
      asked.push_back(printed.pageEndAsked);
    else
      EXPECT_FALSE(printed.pageEndAsked);
  }
  EXPECT_EQ(asked, (std::vector<bool>{false, false, true}));
}

// The first print also opens the page, so the document holds section 1 and then the three rows. No
// handler is installed, hence no 8 or 9.
TEST(ReportPrinting, EachSectionKeepsTheValuesAsTheyStoodWhenItPrinted) {
  TnrwReport report(PagedDefinition(60));
  TnpqPowerParam& params = report.GetParams();
  params.SetValues("pQuebra", "2");
  params.SetValues("C2", "10,00");
  params.SetValues("C1", "Admissões");
  report.PrintSection(11);
  params.SetValues("C1", "Demitidos");
  // An empty value leaves the snapshot, but the name keeps its place in the order.
  params.SetValues("C2", "");
  report.PrintSection(11);
  params.SetValues("C2", "3,00");  // set again: keeps its first place, before C1
  params.SetValues("pQuebra", "");
  report.PrintSection(11);

  using Values = std::vector<std::pair<std::string, std::string>>;
  const auto& sections = report.GetDocument().sections;
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections[0].values, (Values{{"pQuebra", "2"}, {"C2", "10,00"}, {"C1", "Admissões"}}));
  EXPECT_EQ(sections[1].values, sections[0].values);  // the heading, taken just before
  EXPECT_EQ(sections[2].values, (Values{{"pQuebra", "2"}, {"C1", "Demitidos"}}));
  EXPECT_EQ(sections[3].values, (Values{{"C2", "3,00"}, {"C1", "Demitidos"}}));

  params.SetValues("C1", "Admitidos");  // a new value in the same place
  report.PrintSection(11);
  // sections still refers to the report's own document, so the fifth section appears without
  // fetching it again.
  ASSERT_EQ(sections.size(), 5u);
  EXPECT_EQ(sections[4].values, (Values{{"C2", "3,00"}, {"C1", "Admitidos"}}));
  EXPECT_EQ(sections[3].values, (Values{{"C2", "3,00"}, {"C1", "Demitidos"}}));
}

// A long text that moves as the values before it come and go is kept once, not once per
// section that prints it.
TEST(ReportPrinting, ALongValueIsKeptOnceWhileTheValuesAroundItChange) {
  TnrwReport report(PagedDefinition(1000000));
  TnpqPowerParam& params = report.GetParams();
  const std::string name(100000, 'N');
  params.SetValues("C1", "x");
  params.SetValues("C3", name);
  for (int i = 0; i < 200; ++i) {
    // Even rounds empty C1 and odd rounds fill it, so C3 moves between first and second place in
    // the snapshot.
    params.SetValues("C1", i % 2 == 0 ? "" : "x");  // before C3 every other section
    params.SetValues("C2", std::to_string(i));
    report.PrintSection(11);
  }
  const Document& document = report.GetDocument();
  int printed = 0;
  for (const PrintedSection& section : document.sections) {
    for (const auto& [valueName, value] : section.values)
      printed += valueName == "C3" && value == name ? 1 : 0;
  }
  EXPECT_EQ(printed, 201);  // with the page's heading
  // Two copies of the text alone would be 200,000 bytes and fail this; a single copy leaves room
  // for the short values.
  EXPECT_LT(document.values->TextBytes(), 2 * name.size());
}

TEST(ParamSet, NamesMatchIgnoringCase) {
  TnrwReport report(PagedDefinition(60));
  TnpqPowerParam& params = report.GetParams();

  params.SetValues("c14", "Total da Empresa");
  EXPECT_EQ(params.GetValues("C14"), "Total da Empresa");
  params.SetValues("C14", "outro");
  EXPECT_EQ(params.GetValues("c14"), "outro");

  ASSERT_NE(params.Param("PQUEBRA"), nullptr);
  EXPECT_EQ(params.Param("PQUEBRA")->Name(), "pQuebra");
  params.SetValues("PQuebra", "3");  // the item, not a new named value
  EXPECT_EQ(params.Param("pQuebra")->AsString(), "3");
  EXPECT_EQ(params.GetValues("pquebra"), "3");
  EXPECT_EQ(params.Param("pNaoExiste"), nullptr);
  EXPECT_EQ(params.GetValues("pNaoExiste"), "");

  using Values = std::vector<std::pair<std::string, std::string>>;
  // The item comes first although c14 was set before it, and c14 keeps its first spelling.
  // pDataInicial is still empty and is left out.
  EXPECT_EQ(params.NonEmptyValues(), (Values{{"pQuebra", "3"}, {"c14", "outro"}}));
}

TEST(ParamSet, NamesHaveOneToAHundredAndTwentyEightCharacters) {
  TnpqPowerParam params;
  const std::string longest(TnpqPowerParam::kMaxNameLength, 'x');
  params.SetValues(longest, "ok");
  EXPECT_EQ(params.GetValues(longest), "ok");
  EXPECT_EQ(params.GetValues(std::string(TnpqPowerParam::kMaxNameLength, 'X')), "ok");
  // Too long a name throws on reading as well as on writing, unlike an unknown name, which reads
  // as empty text.
  EXPECT_THROW(params.SetValues(longest + "x", "ok"), Exception);
  EXPECT_THROW(params.GetValues(longest + "x"), Exception);
  EXPECT_THROW(params.SetValues("", "ok"), Exception);

  // Characters, not bytes: 128 two-byte letters are a valid name, 129 are not.
  std::string accented;
  for (size_t i = 0; i < TnpqPowerParam::kMaxNameLength; ++i)
    accented += "ç";
  params.SetValues(accented, "ok");
  EXPECT_EQ(params.GetValues(accented), "ok");
  EXPECT_THROW(params.GetValues(accented + "ç"), Exception);
}

TEST(EditorFrames, OneFramePerItemOneRowEach) {
  const auto report = nrwtest::MakeReport();
  TnpqPowerParam& params = report->GetParams();
  EXPECT_EQ(params.EdFindFieldControl("pQuebra"), nullptr);  // no form yet
  params.BuildForm();

  // Frames stand in item order, 28 units apart from 8 down: the third item has row 2 and so Top
  // 64.
  int row = 0;
  for (const auto& item : params.Items()) {
    const TnFraControle* frame = params.EdFindFieldControl(item->Name());
    ASSERT_NE(frame, nullptr) << item->Name();
    // The frame must refer to the item itself, not to a copy, or typing in it would not reach the
    // report's values.
    EXPECT_EQ(&frame->Item(), item.get());
    EXPECT_EQ(frame->Caption(), item->Definition().caption);
    EXPECT_EQ(frame->Left(), 8);
    EXPECT_EQ(frame->Top(), 8 + 28 * row);
    const int width = item->Definition().width;
    EXPECT_EQ(frame->Width(), width > 0 ? width : TnpqPowerParam::kDefaultEditorWidth);
    ++row;
  }
  EXPECT_EQ(params.EdFindFieldControl("PFAIXAID8"), params.EdFindFieldControl("pFaixaId8"));
  EXPECT_EQ(params.EdFindFieldControl("pEmpresaCabecalho"), nullptr);
  EXPECT_EQ(params.EdFindFieldControl("pControleCustoEmpresa"), nullptr);
}

TEST(EditorFrames, ReadTheItemAsNumberOrDate) {
  const auto report = nrwtest::MakeReport();
  TnpqPowerParam& params = report->GetParams();
  params.BuildForm();
  TnFraControle& band = *params.EdFindFieldControl("pFaixaId2");
  EXPECT_EQ(band.GetAsInteger(), 17);  // the default
  // The whole text must be a number: 12x gives 0, not 12. Blanks around it and a minus sign are
  // accepted.
  const std::pair<const char*, int> integers[] = {{"", 0},    {"abc", 0}, {"12x", 0},
                                                  {"42", 42}, {" 7 ", 7}, {"-3", -3}};
  for (const auto& [text, expected] : integers) {
    band.SetText(text);
    EXPECT_EQ(band.GetAsInteger(), expected) << '"' << text << '"';
    EXPECT_EQ(params.GetValues("pFaixaId2"), text);  // typing stores the item's value
  }

  TnFraControle& start = *params.EdFindFieldControl("pDataInicial");
  EXPECT_EQ(start.GetAsDate(), EncodeDate(2025, 1, 1));  // the default
  // Text that is no date reads as 0.0, and so does a day the calendar lacks: 31 February is
  // refused, while 29 February exists in the leap year 2024.
  const std::pair<const char*, TDateTime> dates[] = {
      {"", 0.0}, {"amanhã", 0.0}, {"31/02/2024", 0.0}, {"29/02/2024", EncodeDate(2024, 2, 29)}};
  for (const auto& [text, expected] : dates) {
    params.SetValues("pDataInicial", text);
    EXPECT_EQ(start.Text(), text);
    EXPECT_EQ(start.GetAsDate(), expected) << '"' << text << '"';
  }
}

TEST(EditorFrames, SetFocusMovesTheFocusToTheFramesItem) {
  const auto report = nrwtest::MakeReport();
  TnpqPowerParam& params = report->GetParams();
  params.BuildForm();
  EXPECT_EQ(params.FocusedItem(), nullptr);
  params.EdFindFieldControl("pFaixaSal4")->SetFocus();
  EXPECT_EQ(params.FocusedItem(), params.Param("pFaixaSal4"));
  params.EdFindFieldControl("pDataFinal")->SetFocus();
  EXPECT_EQ(params.FocusedItem(), params.Param("pDataFinal"));
}

TEST(ReportProgress, GoesToTheCallback) {
  TnrwReport report(PagedDefinition(60));
  report.CSLShowProgress(1, 2);  // no callback: dropped
  std::vector<std::pair<int, int>> seen;
  report.SetProgressCallback([&](int position, int total) { seen.emplace_back(position, total); });
  report.CSLShowProgress(1, 3);
  report.CSLShowProgress(3, 3);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 3}, {3, 3}}));
}

TEST(ReportRegistry, FindsOnlyLiveReports) {
  auto report = std::make_unique<TnrwReport>(ReportDefinition{});
  auto other = std::make_unique<TnrwReport>(ReportDefinition{});
  // Kept apart because the pointer is gone after reset. From then on the address serves as a key
  // and is not dereferenced.
  const void* address = report.get();
  EXPECT_EQ(TnrwReport::FromAddress(address), report.get());
  EXPECT_EQ(TnrwReport::FromAddress(other.get()), other.get());
  report.reset();
  EXPECT_EQ(TnrwReport::FromAddress(address), nullptr);
  EXPECT_EQ(TnrwReport::FromAddress(other.get()), other.get());

  // A valid address of something else must not be taken for a report. The lookup has to go by the
  // address alone, since the made-up one below points to nothing that could be read.
  int notAReport = 0;
  EXPECT_EQ(TnrwReport::FromAddress(&notAReport), nullptr);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): an address made up on purpose
  EXPECT_EQ(TnrwReport::FromAddress(reinterpret_cast<const void*>(uintptr_t{0x12FA40})), nullptr);
  EXPECT_EQ(TnrwReport::FromAddress(nullptr), nullptr);
}

// Each thread creates and destroys 500 reports while the others do the same, so entries come and
// go in the registry during the lookups.
TEST(ReportRegistry, ServesSeveralThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> misses = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&misses] {
      for (int i = 0; i < 500; ++i) {
        const TnrwReport report(ReportDefinition{});
        // The report is alive for the whole call, so a miss means that a change by another thread
        // disturbed the lookup.
        if (TnrwReport::FromAddress(&report) != &report)
          ++misses;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(misses, 0);
}

}  // namespace
}  // namespace nrw
