// Whole report runs on a small payroll: the printed sections, as their JSON Lines trace,
// compared whole against golden files, plus the run's behaviours that a trace alone does
// not make plain (no rows, progress, refused periods, groups missing from the list).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "nrw/Render.h"
#include "plugins/kvrIndicadores/FiguresPayroll.h"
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
  const char* criterio = "2";
  void (*payroll)(nrwtest::FixtureDatabase&) = &nrwtest::WriteSmallPayroll;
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
  c.payroll(db);
  db.Open();
  const auto report = nrwtest::MakeReport();
  SetPeriod(*report, c, c.criterio);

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
                      RunCase{"level1_november_to_october", "1", "2", "01/11/2024", "31/10/2025"},
                      // The corrected figures: the run of the criterion-2 case of the same
                      // name, and the few contracts whose figures the figures test works out.
                      RunCase{"corrigido_level2_page_per_establishment", "2", "3", "01/01/2025",
                              "30/06/2025", "1"},
                      RunCase{"corrigido_level3_few_contracts", "3", "1", "01/12/2024",
                              "31/03/2025", "1", &nrwtest::WriteFiguresPayroll}),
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
        lines.emplace_back(value);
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

TEST(ReportRunBehaviour, PeriodsTheFormRefusesAreRefusedBeforePrinting) {
  nrwtest::FixtureDatabase db;
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  const std::string longo =
      "As Competências Inicial e Final devem estar compreendidas entre 12 meses!";
  const std::string invertido = "A Competência Final não pode ser anterior à Competência Inicial!";
  const struct {
    RunCase periodo;
    std::string mensagem;
  } casos[] = {
      {{"", "1", "1", "01/01/2025", "01/01/2026"}, longo},
      {{"", "1", "1", "15/01/2025", "10/01/2026"}, longo},
      {{"", "1", "1", "", "31/12/2025"}, longo},
      {{"", "1", "1", "01/03/2025", "01/02/2025"}, invertido},
  };
  for (const auto& caso : casos) {
    for (const char* criterio : {"1", "2"}) {
      SCOPED_TRACE(std::string(caso.periodo.inicial) + " - " + caso.periodo.final + ", criterion " +
                   criterio);
      const auto report = nrwtest::MakeReport();
      SetPeriod(*report, caso.periodo, criterio);
      try {
        Imprimir(report.get());
        ADD_FAILURE() << "not refused";
      } catch (const nrw::EnParam& e) {
        EXPECT_EQ(e.what(), caso.mensagem);
        ASSERT_NE(e.Item(), nullptr);
        EXPECT_EQ(e.Item()->Name(), "pDataFinal");
      }
      EXPECT_TRUE(report->GetDocument().sections.empty());
    }
  }
}

// The value `name` of a printed section, empty when it has none.
std::string Value(const nrw::PrintedSection& s, const std::string& name) {
  for (const auto& [key, value] : s.values) {
    if (key == name)
      return std::string(value);
  }
  return {};
}

// Both criteria count the months of a period the same way, in the heading and in the
// columns: the calendar months from the initial date's to the final date's.
TEST(ReportRunBehaviour, HeadingAndColumnsHoldTheCalendarMonthsOfThePeriod) {
  nrwtest::FixtureDatabase db;
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  for (const char* criterio : {"1", "2"}) {
    SCOPED_TRACE(criterio);
    const auto report = nrwtest::MakeReport();
    SetPeriod(*report, {"", "1", "1", "31/01/2025", "01/03/2025"}, criterio);
    Imprimir(report.get());
    int headings = 0, lastColumn = 0;
    for (const nrw::PrintedSection& s : report->GetDocument().sections) {
      if (s.section == 8) {
        ++headings;
        EXPECT_EQ(Value(s, "R2"), "janeiro");
        EXPECT_EQ(Value(s, "R4"), "março");
        EXPECT_EQ(Value(s, "R5"), "");
      }
      if (s.section != 11)
        continue;
      for (int c = 2; c <= 13; ++c) {
        if (!Value(s, "C" + std::to_string(c)).empty())
          lastColumn = std::max(lastColumn, c);
      }
    }
    EXPECT_GT(headings, 0);
    EXPECT_EQ(lastColumn, 4);  // C2 January to C4 March
  }
}

// The lines of a run with `params` set, for each criterion.
std::vector<std::string> LinesOf(const char* criterio, const RunCase& c,
                                 const std::vector<std::pair<const char*, const char*>>& params) {
  nrwtest::FixtureDatabase db;
  nrwtest::WriteSmallPayroll(db);
  db.Open();
  const auto report = nrwtest::MakeReport();
  SetPeriod(*report, c, criterio);
  for (const auto& [name, value] : params)
    report->GetParams().SetValues(name, value);
  Imprimir(report.get());
  return Lines(*report);
}

template <class Range>
std::vector<std::string> Matching(const Range& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0)
      found.push_back(line);
  }
  return found;
}

TEST(ReportRunBehaviour, LabelsOfSexRowsAndBands) {
  const RunCase periodo{"", "1", "1", "01/01/2025", "31/03/2025"};
  for (const char* criterio : {"1", "2"}) {
    SCOPED_TRACE(criterio);
    const std::vector<std::string> lines = LinesOf(criterio, periodo, {{"pFaixaId8", "120"}});
    const auto companyTwo =
        std::find(lines.begin(), lines.end(), "Total da Empresa: 0001-Alfa Indústria");
    ASSERT_NE(companyTwo, lines.end());
    // Company 1 has men, women and one employee of sex 0, whose contract type the corrected
    // headcounts do not count (the figures' own tests print "Sexo - Não Informado").
    const std::vector<std::string> sexo =
        Matching(std::vector<std::string>(lines.begin(), companyTwo), "Sexo - ");
    if (std::string(criterio) == "1")
      EXPECT_EQ(sexo, (std::vector<std::string>{"Sexo - Masculino ", "Sexo - Feminino  "}));
    else
      EXPECT_EQ(sexo, (std::vector<std::string>{"Sexo - Feminino  ", "Sexo - Masculino ",
                                                "Sexo - Feminino  "}));
    // A limit of three digits is shown whole, in both criteria.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Faixa Etária 41 - 120"), lines.end());
    EXPECT_TRUE(Matching(lines, "Faixa Etária 41 - 12 ").empty());
  }
}

TEST(ReportRunBehaviour, WholeMonthsWithTheCorrectedFigures) {
  // Admissions on 3 and 10 February; the period starts on 15 February.
  const RunCase periodo{"", "1", "1", "15/02/2025", "10/03/2025"};
  const std::vector<std::string> corrigido = LinesOf("1", periodo, {{"pSubtotais", "2"}});
  const std::vector<std::string> original = LinesOf("2", periodo, {});
  EXPECT_EQ(Matching(corrigido, "Admissões no Mês").size(), 2u) << "companies 1 and 3";
  EXPECT_TRUE(Matching(original, "Admissões no Mês").empty());
}

TEST(ReportRunBehaviour, PageEndsFollowEveryGroupOfThePageBreakLevel) {
  const struct {
    const char* quebra;
    const char* quebraPag;
    const char* criterio;
    bool umGrupoPorPagina;  // of the page-break level
  } casos[] = {
      {"2", "1", "1", true},                          // a page per company
      {"2", "1", "2", false},                         // the earlier figures end no page here
      {"3", "2", "1", true},                          // a page per establishment
      {"3", "2", "2", false}, {"3", "3", "1", true},  // a page per unit
      {"3", "3", "2", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string("level ") + c.quebra + ", page break " + c.quebraPag + ", criterion " +
                 c.criterio);
    nrwtest::FixtureDatabase db;
    nrwtest::WriteSmallPayroll(db);
    db.Open();
    const auto report = nrwtest::MakeReport();
    SetPeriod(*report, {"", c.quebra, c.quebraPag, "01/01/2025", "30/06/2025"}, c.criterio);
    Imprimir(report.get());
    // The group of the page-break level of each indicator row, from the company of the row
    // and the opening lines before it.
    const int nivelPagina = std::stoi(c.quebraPag);
    std::string filial, organograma;
    std::map<int, std::set<std::string>> gruposDaPagina;
    std::map<int, std::string> headingOfPage;
    for (const nrw::PrintedSection& s : report->GetDocument().sections) {
      const std::string linha = Value(s, "C14");
      if (s.section == 1)
        headingOfPage[s.page] = Value(s, "pEmpresaCabecalho");
      if (s.section == 10 && linha.rfind("    Filial: ", 0) == 0)
        filial = linha;
      if (s.section == 10 && linha.rfind("       Organograma: ", 0) == 0)
        organograma = linha;
      if (s.section != 11)
        continue;
      // The grand total of the companies ends the run on pages of its own.
      if (Value(s, "nrwSubtotal") == "Geral") {
        EXPECT_EQ(headingOfPage[s.page], "Total Geral") << "page " << s.page;
        continue;
      }
      std::string grupo = Value(s, "pControleCustoEmpresa");
      if (nivelPagina >= 2)
        grupo += " " + filial;
      if (nivelPagina >= 3)
        grupo += " " + organograma;
      gruposDaPagina[s.page].insert(grupo);
      // A page of one group is headed by the company whose rows it holds.
      if (c.umGrupoPorPagina) {
        EXPECT_EQ(headingOfPage[s.page].substr(0, 4), "000" + Value(s, "pControleCustoEmpresa"))
            << "page " << s.page;
      }
    }
    ASSERT_FALSE(gruposDaPagina.empty());
    bool paginaComDoisGrupos = false;
    for (const auto& [page, grupos] : gruposDaPagina)
      paginaComDoisGrupos = paginaComDoisGrupos || grupos.size() > 1;
    EXPECT_EQ(paginaComDoisGrupos, !c.umGrupoPorPagina);
  }
}

// With the corrected figures a group opens the levels that begin with it and closes those
// that end with it; the transfer lines follow the dismissals; a run of two companies ends
// with their grand total. The few contracts of the figures test: company 1 has
// establishment 1 with units 01 and 02 and establishment 2 with unit 01; company 2 one
// establishment.
TEST(ReportRunBehaviour, CorrectedGroupsOpenAndCloseOnlyTheLevelsThatBeginAndEndThere) {
  const struct {
    const char* quebra;
    std::vector<std::string> linhas;  // the opening and closing lines, in print order
  } casos[] = {
      {"1", {"Total da Empresa: 0001-Alfa", "Total da Empresa: 0002-Beta", "Total Geral"}},
      {"2",
       {"    Filial: 0001-Matriz", "    Total da Filial: 0001-Matriz",
        "    Filial: 0002-Filial Sul", "    Total da Filial: 0002-Filial Sul",
        "Total da Empresa: 0001-Alfa", "    Filial: 0001-Sede", "    Total da Filial: 0001-Sede",
        "Total da Empresa: 0002-Beta", "Total Geral"}},
      {"3",
       {"    Filial: 0001-Matriz", "       Organograma: 01-Administração",
        "        Total do Organograma: 01-Administração", "       Organograma: 02-Produção",
        "        Total do Organograma: 02-Produção", "    Total da Filial: 0001-Matriz",
        "    Filial: 0002-Filial Sul", "       Organograma: 01-Vendas",
        "        Total do Organograma: 01-Vendas", "    Total da Filial: 0002-Filial Sul",
        "Total da Empresa: 0001-Alfa", "    Filial: 0001-Sede", "       Organograma: 01-Geral",
        "        Total do Organograma: 01-Geral", "    Total da Filial: 0001-Sede",
        "Total da Empresa: 0002-Beta", "Total Geral"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string("level ") + caso.quebra);
    nrwtest::FixtureDatabase db;
    nrwtest::WriteFiguresPayroll(db);
    db.Open();
    const auto report = nrwtest::MakeReport();
    SetPeriod(*report, {"", caso.quebra, "1", "01/12/2024", "31/03/2025"}, "1");
    Imprimir(report.get());
    std::vector<std::string> grupos, unidade02;
    bool naUnidade02 = false;
    for (const nrw::PrintedSection& s : report->GetDocument().sections) {
      if (s.section == 10) {
        grupos.push_back(Value(s, "C14"));
        naUnidade02 = Value(s, "C14") == "       Organograma: 02-Produção";
      }
      if (s.section == 11 && naUnidade02)
        unidade02.push_back(Value(s, "C1"));
    }
    EXPECT_EQ(grupos, caso.linhas);
    if (std::string(caso.quebra) == "3") {
      // Unit 02 receives Ana and cedes Bruno in January.
      ASSERT_GE(unidade02.size(), 4u);
      EXPECT_EQ(std::vector<std::string>(unidade02.begin(), unidade02.begin() + 4),
                (std::vector<std::string>{
                    "Funcionários no Primeiro Dia do Mês", "Transferências Recebidas no Mês",
                    "Transferências Cedidas no Mês", "Funcionários no Ultimo dia do Mês"}));
    }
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
