// The named values that tell renderers what a run and each printed line are: the run's
// period, columns, filters and emission date on every section; on each report line its kind,
// level, group, type, measure, month values and period column, and on a subtotal's rows what
// it totals; nothing of a line on headings and rules. Runs on the small payroll, checked
// section by section against the printed values.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "nrw/Locale.h"
#include "plugins/kvrIndicadores/SmallPayroll.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace {

using Values = std::map<std::string, std::string>;

Values ValuesOf(const nrw::PrintedSection& section) {
  return Values(section.values.begin(), section.values.end());
}

std::string Get(const Values& values, const std::string& name) {
  const auto found = values.find(name);
  return found == values.end() ? std::string() : found->second;
}

struct RunCase {
  const char* quebra;
  const char* inicial;
  const char* final;
  const char* empresas = "";
  const char* quebraPag = "1";
};

class FixtureRun {
 public:
  explicit FixtureRun(const RunCase& run) {
    nrwtest::WriteSmallPayroll(db_);
    db_.Open();
    report_ = nrwtest::MakeReport();
    nrw::TnpqPowerParam& params = report_->GetParams();
    params.SetValues("pQuebra", run.quebra);
    params.SetValues("pQuebraPag", run.quebraPag);
    params.SetValues("pDataInicial", run.inicial);
    params.SetValues("pDataFinal", run.final);
    params.SetValues("pCodigoEmpresa", run.empresas);
    Imprimir(report_.get());
  }
  const std::vector<nrw::PrintedSection>& Sections() const {
    return report_->GetDocument().sections;
  }

 private:
  nrwtest::FixtureDatabase db_;
  std::unique_ptr<nrw::TnrwReport> report_;
};

const std::vector<std::string> kLineNames = {
    "nrwLinha",     "nrwNivel",   "nrwEmpresa",     "nrwEmpresaNome", "nrwEstab",
    "nrwEstabNome", "nrwUnidade", "nrwUnidadeNome", "nrwTipo",        "nrwTitulo",
    "nrwMedida",    "nrwTotal",   "nrwRegra",       "nrwSubtotal",    "C15",
};

bool HasAnyLineValue(const Values& values) {
  for (const std::string& name : kLineNames) {
    if (values.contains(name))
      return true;
  }
  for (int k = 1; k <= 12; ++k) {
    if (values.contains("nrwV" + std::to_string(k)))
      return true;
  }
  return false;
}

std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The number a pt-BR printed value stands for: "1.234,50" or "08:00" (hours).
double PrintedNumber(const std::string& printed) {
  const size_t colon = printed.find(':');
  if (colon != std::string::npos)
    return std::stod(printed.substr(0, colon)) + std::stod(printed.substr(colon + 1)) / 60;
  std::string plain;
  for (const char c : printed) {
    if (c == ',')
      plain += '.';
    else if (c != '.')
      plain += c;
  }
  return std::stod(plain);
}

struct LineKind {
  const char* measure;
  std::regex plain;  // form of every non-empty nrwV value
};

// What the breakdown labels and main titles stand for.
int TypeOfTitle(const std::string& title) {
  static const std::map<std::string, int> main = {
      {"Funcionários no Primeiro Dia do Mês", 1},
      {"Admissões no Mês", 2},
      {"Demitidos no Mês", 3},
      {"Funcionários no Ultimo dia do Mês", 4},
      {"Salário Nominal - Func. Ativos", 7},
      {"Salário Médio - por Func. Ativos", 8},
      {"Horas Faltas no Mês", 10},
      {"Valor das horas Faltas no Mês", 11},
      {"Funcionários em Férias (Horas)", 12},
      {"Funcionários em Férias", 12},
      {"Dispêndio com Pagamento de Férias", 13},
      {"Func. em Auxílio Doença/Ac Trabalho", 14},
      {"Func. Afastados s/ Ônus para Empresa", 15},
      {"Horas Extras no Mês", 16},
      {"Valor das Horas Extras no Mês", 17},
      {"Sócios Ativos", 19},
      {"Pró-Labore", 20},
      {"Transferências Recebidas no Mês", 21},
      {"Transferências Cedidas no Mês", 22},
      {"Taxa de Rotatividade (%)", 23},
  };
  if (const auto found = main.find(title); found != main.end())
    return found->second;
  if (title.starts_with("Sexo - "))
    return 5;
  if (title.find("Faixa Etária") != std::string::npos)
    return 6;
  if (title.find("Faixa Salarial") != std::string::npos)
    return 9;
  return 18;  // a cost line carries its own name
}

// `holidayHours`: type 12 printed as hours, as the original figures have it; the corrected
// figures count employees there.
LineKind KindOf(int type, bool breakdown, bool holidayHours) {
  static const std::regex twoDecimals(R"(-?\d+\.\d\d)");
  static const std::regex whole(R"(-?\d+)");
  static const std::regex hours(R"(-?\d+(\.\d{1,2})?)");
  if (type == 10 || (type == 12 && holidayHours) || type == 16)
    return {"horas", hours};
  if (type == 7 || type == 8 || type == 11 || type == 13 || type == 17 || type == 18 || type == 20)
    return {"moeda", twoDecimals};
  if (type == 23)
    return {"taxa", twoDecimals};
  return {"contagem", breakdown ? whole : twoDecimals};
}

TEST(ValoresDasLinhas, RunValuesStandOnEverySection) {
  struct Case {
    RunCase run;
    std::vector<std::string> months;
    std::string filter;
  };
  const Case cases[] = {
      {{"1", "01/11/2024", "31/10/2025"},
       {"2024-11", "2024-12", "2025-01", "2025-02", "2025-03", "2025-04", "2025-05", "2025-06",
        "2025-07", "2025-08", "2025-09", "2025-10"},
       ""},
      {{"3", "15/03/2025", "02/05/2025", "1;2"}, {"2025-03", "2025-04", "2025-05"}, "1;2"},
  };
  for (const Case& c : cases) {
    const FixtureRun run(c.run);
    ASSERT_FALSE(run.Sections().empty());
    for (const nrw::PrintedSection& section : run.Sections()) {
      const Values values = ValuesOf(section);
      SCOPED_TRACE(std::string(c.run.inicial) + " section " + std::to_string(section.section));
      EXPECT_EQ(Get(values, "nrwPeriodoInicial"), c.months.front());
      EXPECT_EQ(Get(values, "nrwPeriodoFinal"), c.months.back());
      EXPECT_EQ(Get(values, "nrwMeses"), std::to_string(c.months.size()));
      for (size_t k = 1; k <= 12; ++k) {
        EXPECT_EQ(Get(values, "nrwMes" + std::to_string(k)),
                  k <= c.months.size() ? c.months[k - 1] : "");
      }
      EXPECT_EQ(Get(values, "nrwEmissao"), "2026-01-15");
      EXPECT_EQ(Get(values, "nrwFiltroEmpresa"), c.filter);
      EXPECT_FALSE(values.contains("nrwFiltroEstab"));
      EXPECT_FALSE(values.contains("nrwFiltroClassifOrgan"));
    }
  }
}

// Every section of a run at each level: headings and rules carry no line values (also the
// heading of a page that a line starts); every line says what it is, and its values are the
// printed ones as plain numbers.
TEST(ValoresDasLinhas, EveryLineSaysWhatItIsAndCarriesItsPrintedValues) {
  for (const RunCase& r : {RunCase{"1", "01/11/2024", "31/10/2025", "", "1"},
                           RunCase{"2", "01/01/2025", "30/06/2025", "", "2"},
                           RunCase{"3", "01/03/2025", "31/08/2025", "", "3"}}) {
    SCOPED_TRACE(std::string("level ") + r.quebra);
    const int level = std::stoi(r.quebra);
    const FixtureRun run(r);
    int lines = 0, pages = 0, subtotals = 0;
    std::string company, establishment, unit;  // of the group opened last
    for (const nrw::PrintedSection& section : run.Sections()) {
      const Values v = ValuesOf(section);
      SCOPED_TRACE("section " + std::to_string(section.section) + " " + Get(v, "C1") +
                   Get(v, "C14"));
      if (section.section != 10 && section.section != 11) {
        EXPECT_FALSE(HasAnyLineValue(v));
        pages += section.section == 1;
        continue;
      }
      ++lines;
      const std::string kind = Get(v, "nrwLinha");
      const bool subtotal = kind == "subtotal" || kind == "subtotalDetalhe";
      // The whole run's lines (its grand total) have no group; a subtotal's the codes of the
      // group it totals.
      const int codes = Get(v, "nrwNivel") == "0"                        ? 0
                        : subtotal && Get(v, "nrwSubtotal") == "Empresa" ? 1
                        : subtotal                                       ? 2
                                                                         : level;
      // The group's codes: those of the run's level, none below it.
      EXPECT_EQ(v.contains("nrwEmpresa"), codes >= 1);
      EXPECT_EQ(v.contains("nrwEmpresaNome"), codes >= 1);
      EXPECT_EQ(v.contains("nrwEstab"), codes >= 2);
      EXPECT_EQ(v.contains("nrwEstabNome"), codes >= 2);
      EXPECT_EQ(v.contains("nrwUnidade"), codes >= 3);
      EXPECT_EQ(v.contains("nrwUnidadeNome"), codes >= 3);
      EXPECT_FALSE(v.contains("nrwSubtotal") && !subtotal);

      if (section.section == 10 && Get(v, "nrwNivel") == "0") {
        EXPECT_EQ(kind, "total");
        EXPECT_EQ(Get(v, "C14"), "Total Geral");
        EXPECT_EQ(Get(v, "nrwTitulo"), "Total Geral");
        continue;
      }
      if (section.section == 10) {
        ASSERT_TRUE(kind == "grupo" || kind == "total") << kind;
        EXPECT_EQ(Get(v, "nrwTitulo"), TrimRight(Get(v, "C14")));
        const std::string title = Get(v, "C14");
        const std::string nivel = Get(v, "nrwNivel");
        // The level of a line is the one its text names.
        const int expectedLevel = title.find("Organograma:") != std::string::npos ? 3
                                  : title.find("Filial:") != std::string::npos    ? 2
                                                                                  : 1;
        EXPECT_EQ(nivel, std::to_string(expectedLevel));
        if (kind == "grupo") {
          EXPECT_GE(expectedLevel, 2);  // companies open without a line
          company = Get(v, "nrwEmpresa");
          establishment = Get(v, "nrwEstab");
          unit = Get(v, "nrwUnidade");
        }
        if (expectedLevel == 3) {
          EXPECT_NE(title.find(Get(v, "nrwUnidade") + "-" + Get(v, "nrwUnidadeNome")),
                    std::string::npos);
        }
        if (expectedLevel == 1) {
          EXPECT_NE(title.find(Get(v, "nrwEmpresaNome")), std::string::npos);
        }
        EXPECT_FALSE(v.contains("nrwTipo"));
        EXPECT_FALSE(v.contains("nrwMedida"));
        continue;
      }

      ASSERT_TRUE(kind == "indicador" || kind == "detalhe" || subtotal) << kind;
      if (subtotal) {
        const std::string of = Get(v, "nrwSubtotal");
        ASSERT_TRUE(of == "Filial" || of == "Empresa" || of == "Geral") << of;
        EXPECT_EQ(Get(v, "nrwNivel"), std::to_string(codes));
        ++subtotals;
      } else {
        EXPECT_FALSE(v.contains("nrwNivel"));
      }
      if (level >= 2 && !subtotal) {
        EXPECT_EQ(Get(v, "nrwEmpresa"), company);
        EXPECT_EQ(Get(v, "nrwEstab"), establishment);
        EXPECT_EQ(Get(v, "nrwUnidade"), unit);
      }
      const std::string title = TrimRight(Get(v, "C1"));
      EXPECT_EQ(Get(v, "nrwTitulo"), title);
      const int type = TypeOfTitle(title);
      const bool breakdown = type == 5 || type == 6 || type == 9 || type == 18;
      EXPECT_EQ(kind, breakdown ? (subtotal ? "subtotalDetalhe" : "detalhe")
                                : (subtotal ? "subtotal" : "indicador"));
      EXPECT_EQ(Get(v, "nrwTipo"), std::to_string(type));
      const LineKind expected = KindOf(type, breakdown, title.ends_with("(Horas)"));
      EXPECT_EQ(Get(v, "nrwMedida"), expected.measure);
      for (int k = 1; k <= 12; ++k) {
        const std::string printed = Get(v, "C" + std::to_string(k + 1));
        const std::string plain = Get(v, "nrwV" + std::to_string(k));
        SCOPED_TRACE("column " + std::to_string(k) + ": '" + printed + "' '" + plain + "'");
        EXPECT_EQ(plain.empty(), printed.empty());
        if (plain.empty())
          continue;
        EXPECT_TRUE(std::regex_match(plain, expected.plain));
        // Hours print as hours and minutes, the minutes rounded from the decimal hours.
        if (expected.measure == std::string("horas"))
          EXPECT_NEAR(std::stod(plain), PrintedNumber(printed), 1.0 / 120 + 1e-9);
        else
          EXPECT_DOUBLE_EQ(std::stod(plain), PrintedNumber(printed));
      }
      // The period column: printed beside its plain figure, with the rule that makes it.
      const std::string printed = Get(v, "C15");
      const std::string plain = Get(v, "nrwTotal");
      EXPECT_EQ(plain.empty(), printed.empty()) << printed << " " << plain;
      if (!plain.empty()) {
        if (expected.measure == std::string("horas"))
          EXPECT_NEAR(std::stod(plain), PrintedNumber(printed), 1.0 / 120 + 1e-9);
        else
          EXPECT_DOUBLE_EQ(std::stod(plain), PrintedNumber(printed));
      }
      const std::string rule = Get(v, "nrwRegra");
      EXPECT_TRUE(rule == "soma" || rule.starts_with("media:") || rule.starts_with("razao:"))
          << rule;
    }
    EXPECT_GT(lines, 40);
    EXPECT_GE(pages, 3);      // pages begun by lines, after a page end
    EXPECT_GT(subtotals, 0);  // at least the grand total of the fixture's companies
  }
}

// A few figures of the fixture by name, so that a value in the wrong column or a group's code
// in the wrong place shows at once.
TEST(ValoresDasLinhas, FiguresOfTheFixtureByGroupTypeAndMonth) {
  const FixtureRun run(RunCase{"3", "01/03/2025", "31/08/2025"});
  struct Expected {
    std::string unit, title;
    std::vector<std::string> values;  // nrwV1 ..
  };
  const Expected expected[] = {
      {"01",
       "Salário Nominal - Func. Ativos",
       {"12000.00", "3000.00", "3000.00", "3000.00", "", ""}},
      {"01", "Descontos", {"2430.00", "270.00", "270.00", "270.00", "", ""}},
      {"01.02", "Horas Faltas no Mês", {"", "", "8", "", "", "8"}},
      {"01.02", "Valor das horas Faltas no Mês", {"", "", "-55.20", "", "", "-55.20"}},
      // Ana is in unit 01.02 from 2 June: at the close of June, July and August.
      {"01.02", "Sexo - Feminino", {"", "", "", "1", "1", "1"}},
  };
  for (const Expected& e : expected) {
    std::optional<Values> found;
    for (const nrw::PrintedSection& section : run.Sections()) {
      const Values v = ValuesOf(section);
      if (Get(v, "nrwUnidade") == e.unit && Get(v, "nrwTitulo") == e.title &&
          Get(v, "nrwEstab") == "1" && Get(v, "nrwEmpresa") == "1" && !found)
        found = v;
    }
    ASSERT_TRUE(found) << e.unit << " " << e.title;
    EXPECT_EQ(Get(*found, "nrwEmpresaNome"), "Alfa Indústria");
    EXPECT_EQ(Get(*found, "nrwEstabNome"), "Matriz");
    for (size_t k = 0; k < 12; ++k) {
      EXPECT_EQ(Get(*found, "nrwV" + std::to_string(k + 1)), k < e.values.size() ? e.values[k] : "")
          << e.title << " column " << k + 1;
    }
  }
}

// The plain values do not follow the locale: an en-US run gives the same ones as pt-BR.
TEST(ValoresDasLinhas, PlainValuesDoNotDependOnTheLocale) {
  const auto lineValues = [](const RunCase& r) {
    const FixtureRun run(r);
    std::vector<Values> lines;
    for (const nrw::PrintedSection& section : run.Sections()) {
      Values v = ValuesOf(section);
      if (!v.contains("nrwLinha"))
        continue;
      std::erase_if(v, [](const auto& entry) { return !entry.first.starts_with("nrw"); });
      lines.push_back(std::move(v));
    }
    return lines;
  };
  const std::vector<Values> brazilian = lineValues(RunCase{"2", "01/01/2025", "31/03/2025"});
  const nrw::LocaleSettings before = nrw::CurrentLocale();
  nrw::SetCurrentLocale(nrw::LocaleSettings::FromTag("en-US"));
  const std::vector<Values> american = lineValues(RunCase{"2", "1/1/2025", "3/31/2025"});
  nrw::SetCurrentLocale(before);
  ASSERT_FALSE(brazilian.empty());
  EXPECT_EQ(american, brazilian);
}

}  // namespace
