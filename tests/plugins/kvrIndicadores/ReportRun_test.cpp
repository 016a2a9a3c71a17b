// Whole report runs on a small payroll: the printed sections, as their JSON Lines trace,
// compared whole against golden files, plus the run's behaviours that a trace alone does
// not make plain (no rows, progress, refused periods, groups missing from the list).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "nrw/Render.h"
#include "plugins/kvrIndicadores/SmallPayroll.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace {

struct RunCase {
  const char* name;
  const char* quebra;
  const char* quebraPag;
  const char* inicial;
  const char* final;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trace(const nrw::TnrwReport& report) {
  std::ostringstream out;
  nrw::RenderJsonl(report.GetDocument(), out);
  return out.str();
}

// The runs below keep the figures of earlier versions (their golden traces predate the
// corrected figures), unless a case says otherwise.
void SetPeriod(nrw::TnrwReport& report, const RunCase& c, const char* criterio = "2") {
  nrw::TnpqPowerParam& params = report.GetParams();
  params.SetValues("pCriterio", criterio);
  params.SetValues("pQuebra", c.quebra);
  params.SetValues("pQuebraPag", c.quebraPag);
  params.SetValues("pDataInicial", c.inicial);
  params.SetValues("pDataFinal", c.final);
}

class ReportRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ReportRun, TraceMatchesGolden) {
  const RunCase& c = GetParam();
  nrwtest::FixtureDatabase db;
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  const auto report = nrwtest::MakeReport();
  SetPeriod(*report, c);

  Imprimir(report.get());

  const std::string trace = Trace(*report);
  const std::string golden =
      std::string(NRW_TEST_DATA_DIR) + "/plugins/kvrIndicadores/golden/run/" + c.name + ".jsonl";
  if (std::getenv("NRW_UPDATE_GOLDEN") != nullptr)
    std::ofstream(golden, std::ios::binary) << trace;
  EXPECT_EQ(trace, ReadFile(golden)) << "golden: " << golden;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ReportRun,
    ::testing::Values(RunCase{"level1_page_per_company", "1", "1", "01/01/2025", "31/03/2025"},
                      RunCase{"level2_page_per_establishment", "2", "3", "01/01/2025",
                              "30/06/2025"},
                      RunCase{"level3_no_page_end", "3", "1", "01/03/2025", "31/08/2025"},
                      RunCase{"level1_november_to_october", "1", "2", "01/11/2024", "31/10/2025"}),
    [](const auto& info) { return std::string(info.param.name); });

// The C1 titles and C14 lines of a finished run, in print order, sections 10 and 11 only.
std::vector<std::string> Lines(const nrw::TnrwReport& report) {
  std::vector<std::string> lines;
  for (const nrw::PrintedSection& s : report.GetDocument().sections) {
    const char* wanted = s.section == 11 ? "C1" : s.section == 10 ? "C14" : nullptr;
    if (wanted == nullptr)
      continue;
    for (const auto& [name, value] : s.values) {
      if (name == wanted)
        lines.push_back(value);
    }
  }
  return lines;
}

TEST(ReportRunBehaviour, GroupEndingAtHeadcountsStillGetsItsBreakdownsBeforeClosing) {
  nrwtest::FixtureDatabase db;
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  const auto report = nrwtest::MakeReport();
  SetPeriod(*report, {"", "1", "1", "01/01/2025", "31/03/2025"});
  Imprimir(report.get());

  const std::vector<std::string> lines = Lines(*report);
  const auto closing = std::find(lines.begin(), lines.end(), "Total da Empresa: 0003-Gama");
  ASSERT_NE(closing, lines.end());
  // Company 3 has no calculated event: its last main row is type 4, then its sex and age
  // rows, then its closing line, which is the last line of the report.
  EXPECT_EQ(closing + 1, lines.end());
  EXPECT_EQ(*(closing - 1), "Faixa Etária 26 - 40");
  EXPECT_EQ(*(closing - 2), "Sexo - Feminino  ");
  EXPECT_EQ(*(closing - 3), "Funcionários no Ultimo dia do Mês");
}

TEST(ReportRunBehaviour, NoRowsPrintsNothingAndReportsNoProgress) {
  nrwtest::FixtureDatabase db;
  db.Exec("INSERT INTO Empresa VALUES (1, 'Alfa Indústria');");
  db.Open();
  const auto report = nrwtest::MakeReport();
  int progressCalls = 0;
  report->SetProgressCallback([&](int, int) { ++progressCalls; });
  SetPeriod(*report, {"", "1", "1", "01/01/2025", "31/12/2025"});
  Imprimir(report.get());
  EXPECT_TRUE(report->GetDocument().sections.empty());
  EXPECT_EQ(progressCalls, 0);
}

TEST(ReportRunBehaviour, ProgressAfterEveryRow) {
  nrwtest::FixtureDatabase db;
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  const auto report = nrwtest::MakeReport();
  std::vector<std::pair<int, int>> progress;
  report->SetProgressCallback(
      [&](int position, int total) { progress.emplace_back(position, total); });
  SetPeriod(*report, {"", "2", "1", "01/01/2025", "31/03/2025"});
  Imprimir(report.get());
  ASSERT_FALSE(progress.empty());
  const int total = progress.front().second;
  ASSERT_EQ(static_cast<int>(progress.size()), total);
  for (int i = 0; i < total; ++i)
    EXPECT_EQ(progress[i], std::make_pair(i + 1, total));
}

TEST(ReportRunBehaviour, PeriodOfMoreThanTwelveMonthsIsRefusedBeforePrinting) {
  nrwtest::FixtureDatabase db;
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  for (const RunCase& c : {RunCase{"", "1", "1", "01/01/2025", "01/01/2026"},
                           RunCase{"", "1", "1", "15/01/2025", "10/01/2026"},
                           RunCase{"", "1", "1", "", "31/12/2025"}}) {
    const auto report = nrwtest::MakeReport();
    SetPeriod(*report, c);
    try {
      Imprimir(report.get());
      ADD_FAILURE() << c.inicial << " - " << c.final << " was not refused";
    } catch (const nrw::EnParam& e) {
      EXPECT_STREQ(e.what(),
                   "As Competências Inicial e Final devem estar compreendidas entre 12 meses!");
      ASSERT_NE(e.Item(), nullptr);
      EXPECT_EQ(e.Item()->Name(), "pDataFinal");
    }
    EXPECT_TRUE(report->GetDocument().sections.empty());
  }
}

TEST(ReportRunBehaviour, GroupMissingFromTheListPrintsItsCodeWithAnEmptyName) {
  nrwtest::FixtureDatabase db;
  nrwtest::WriteSmallPayroll(db);
  db.Exec("DELETE FROM Empresa WHERE CodigoEmpresa = 2;");
  db.Open();
  const auto report = nrwtest::MakeReport();
  SetPeriod(*report, {"", "1", "1", "01/01/2025", "31/03/2025"});
  Imprimir(report.get());
  const std::vector<std::string> lines = Lines(*report);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Total da Empresa: 0001-Alfa Indústria"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Total da Empresa: 0002-"), lines.end());
}

}  // namespace
