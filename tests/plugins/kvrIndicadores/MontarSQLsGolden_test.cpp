// Golden texts of MontarSQLs: for each case the fifteen statement texts, and with the
// corrected figures the three of their own, are written one after the other (field name,
// then the text between brackets so that leading and trailing blanks stay visible) and
// compared byte for byte with a file under golden/statements/.
// NRW_UPDATE_GOLDEN=1 rewrites the files instead; every rewritten file is to be reviewed by
// hand before it is committed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/kvrIndicadores/StatementFields.h"
#include "support/ReportFixture.h"

namespace {

using nrwtest::QueryInputs;

const std::string kGoldenDir =
    std::string(NRW_TEST_DATA_DIR) + "/plugins/kvrIndicadores/golden/statements/";

std::string RenderStatements(TkvrIndicadores& report) {
  std::string out;
  const auto render = [&](const nrwtest::StatementField& f) {
    out += f.name;
    out += "\n[";
    out += f.field(report);
    out += "]\n";
  };
  for (const auto& f : nrwtest::kStatementFields)
    render(f);
  if (TkvrIndicadoresTestPeer::FCriterio(report) == kCriterioCorrigido) {
    for (const auto& f : nrwtest::kStatementFieldsCorrigido)
      render(f);
  }
  return out;
}

// Field name -> text, read back from a rendered file, to name the fields that differ.
std::map<std::string, std::string> ParseRendered(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::istringstream in(text);
  std::string name, body;
  while (std::getline(in, name) && std::getline(in, body))
    fields[name] = body;
  return fields;
}

bool UpdateRequested() {
  const char* value = std::getenv("NRW_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

struct GoldenCase {
  std::string name;
  std::string golden;  // file under golden/statements/, without .txt
  QueryInputs inputs;
  // A call made first on the same object. A case with one, or one that expects the texts of
  // another case, checks a file that the other case owns and never rewrites it.
  std::optional<QueryInputs> earlier = {};
  bool ownsGolden = true;
};

std::vector<GoldenCase> GoldenCases() {
  const double ini = nrwtest::PeriodStart(), fim = nrwtest::PeriodEnd();
  const QueryInputs nivel1{1, "", "", "", ini, fim};
  const QueryInputs nivel2{2, "", "", "", ini, fim};
  const QueryInputs nivel3{3, "", "", "", ini, fim};
  const QueryInputs nivel1Filtros{1, "1;3", "2-4", "01.02*", ini, fim};
  const QueryInputs nivel2Filtros{2, "1;3", "2-4", "01.02*", ini, fim};
  const QueryInputs nivel3Filtros{3, "1;3", "2-4", "01.02*", ini, fim};
  const QueryInputs nivel1SemInicio{1, "", "", "", 0, fim};
  return {
      {"Level1NoFilters", "nivel1_sem_filtros", nivel1},
      {"Level2NoFilters", "nivel2_sem_filtros", nivel2},
      {"Level3NoFilters", "nivel3_sem_filtros", nivel3},
      {"Level1Filters", "nivel1_com_filtros", nivel1Filtros},
      {"Level2Filters", "nivel2_com_filtros", nivel2Filtros},
      {"Level3Filters", "nivel3_com_filtros", nivel3Filtros},
      {"Level1InitialDateZero", "nivel1_data_inicial_zero", nivel1SemInicio},
      {"Level3InitialDateZeroFilters",
       "nivel3_data_inicial_zero_com_filtros",
       {3, "1;3", "2-4", "01.02*", 0, fim}},
      // Texts of nothing but blanks and control characters count as empty: the texts are
      // those of the cases without filters.
      {"Level1BlankFilters", "nivel1_sem_filtros", {1, " ", "\t", " \r\n\t ", ini, fim}, {}, false},
      {"Level3BlankFilters",
       "nivel3_sem_filtros",
       {3, "\t \x01", "   ", "\n", ini, fim},
       {},
       false},
      // A second call leaves exactly the texts of that call.
      {"SecondCallAfterLevel3Filters", "nivel1_data_inicial_zero", nivel1SemInicio, nivel3Filtros,
       false},
      {"SecondCallAfterLevel1", "nivel2_com_filtros", nivel2Filtros, nivel1, false},
      // The corrected figures (the cases above keep the earlier texts).
      {"CorrectedLevel1NoFilters",
       "corrigido_nivel1_sem_filtros",
       {1, "", "", "", ini, fim, kCriterioCorrigido}},
      {"CorrectedLevel2NoFilters",
       "corrigido_nivel2_sem_filtros",
       {2, "", "", "", ini, fim, kCriterioCorrigido}},
      {"CorrectedLevel3Filters",
       "corrigido_nivel3_com_filtros",
       {3, "1;3", "2-4", "01.02*", ini, fim, kCriterioCorrigido}},
      {"CorrectedLevel1InitialDateZero",
       "corrigido_nivel1_data_inicial_zero",
       {1, "", "", "", 0, fim, kCriterioCorrigido}},
  };
}

class MontarSQLsGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(MontarSQLsGolden, MatchesGoldenFile) {
  const GoldenCase& c = GetParam();
  auto host = nrwtest::MakeReport();
  TkvrIndicadores report(*host);
  if (c.earlier)
    nrwtest::BuildStatements(report, *c.earlier);
  nrwtest::BuildStatements(report, c.inputs);
  const std::string actual = RenderStatements(report);

  const std::string path = kGoldenDir + c.golden + ".txt";
  if (UpdateRequested() && c.ownsGolden)
    std::ofstream(path, std::ios::binary) << actual;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden file " << path << " (NRW_UPDATE_GOLDEN=1 writes it)";
  const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (expected == actual)
    return;
  const auto want = ParseRendered(expected), got = ParseRendered(actual);
  for (const auto& [name, text] : got) {
    const auto w = want.find(name);
    EXPECT_TRUE(w != want.end() && w->second == text)
        << name << " differs from " << path
        << "\nexpected: " << (w == want.end() ? "<none>" : w->second) << "\nactual:   " << text;
  }
  ADD_FAILURE() << "rendered statements differ from " << path;
}

INSTANTIATE_TEST_SUITE_P(Cases, MontarSQLsGolden, testing::ValuesIn(GoldenCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
