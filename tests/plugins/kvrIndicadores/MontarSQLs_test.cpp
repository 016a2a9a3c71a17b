// MontarSQLs: key facts of the statement texts checked directly (heads by level, where the
// filters and the period go, the parameter pData), and the calls it refuses: an unknown
// grouping level and a malformed filter, both leaving every text as it was.
#include <gtest/gtest.h>

#include <string>

#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "plugins/kvrIndicadores/StatementFields.h"
#include "support/ReportFixture.h"

namespace {

using nrwtest::BuildStatements;
using nrwtest::kStatementFields;
using nrwtest::QueryInputs;
using Peer = TkvrIndicadoresTestPeer;

// Each test gets a new fixture object, so no statement text carries over from one test to the
// next; inside a test, a later BuildStatements works on the same report.
class MontarSQLsTest : public testing::Test {
 protected:
  // Builds the inputs for the fixed period used by the expected dates. Filters left out are empty,
  // which means no restriction, and the criterion is not set, so it keeps the default of
  // QueryInputs.
  QueryInputs Inputs(int level, const std::string& empresa = "", const std::string& estab = "",
                     const std::string& organ = "") const {
    return {level, empresa, estab, organ, nrwtest::PeriodStart(), nrwtest::PeriodEnd()};
  }

  // Must stay declared before report_: members are initialized in declaration order and report_ is
  // built from *host_. Destruction runs the other way, so the host outlives the report.
  std::unique_ptr<nrw::TnrwReport> host_ = nrwtest::MakeReport();
  TkvrIndicadores report_{*host_};
};

// A text shorter than the prefix needs no guard: compare clamps the length and the result is
// unequal.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}
// The size check has to come first. Without it the unsigned subtraction would wrap for a short
// text and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(MontarSQLsTest, AdmissionsAtLevelOneOpenAndCloseWithTheLevelHeads) {
  BuildStatements(report_, Inputs(1));
  const std::string& adm = Peer::FSQLADM(report_);
  // The double blanks are part of the text: the level head ends in a blank and what follows it
  // starts with one.
  EXPECT_TRUE(StartsWith(adm, " select fl.CodigoEmpresa,  f.DataAdm, ")) << adm;
  EXPECT_TRUE(EndsWith(adm, " group by fl.CodigoEmpresa,  f.DataAdm  order by 1 ")) << adm;
  EXPECT_TRUE(Contains(adm, " and f.dataadm between '2025-01-01' and '2025-12-31' ")) << adm;
}

TEST_F(MontarSQLsTest, GroupingListAtLevelOneWithoutFilter) {
  BuildStatements(report_, Inputs(1));
  EXPECT_EQ(Peer::FSQLQuebra(report_),
            "select Emp.CodigoEmpresa ,Emp.NomeEmpresa from Empresa Emp where 0 = 0  order by 1");
}

// Every indicator statement opens with the select head of the level, groups by the group
// head and ends with the order head; the leave statement ends with "order by 1,2 ".
TEST_F(MontarSQLsTest, EveryIndicatorStatementCarriesTheHeadsOfItsLevel) {
  struct Heads {
    int level;
    const char *select, *group, *order;
  };
  // The blanks at both ends count, since the heads are matched exactly as prefix, inner part and
  // suffix.
  const Heads heads[] = {
      {1, " select fl.CodigoEmpresa, ", " group by fl.CodigoEmpresa, ", " order by 1 "},
      {2, " select fl.CodigoEmpresa, fl.CodigoEstab, ",
       " group by fl.CodigoEmpresa, fl.CodigoEstab, ", " order by 1,2 "},
      {3, " select fl.CodigoEmpresa, fl.CodigoEstab, fl.ClassifOrgan, ",
       " group by fl.CodigoEmpresa, fl.CodigoEstab, fl.ClassifOrgan, ", " order by 1,2,3 "},
  };
  for (const Heads& h : heads) {
    BuildStatements(report_, Inputs(h.level));
    for (const auto& f : kStatementFields) {
      const std::string name = f.name;
      // The grouping list reads the company and establishment tables and has no level heads of
      // this form.
      if (name == "FSQLQuebra")
        continue;
      const std::string& sql = f.field(report_);
      SCOPED_TRACE(name + " at level " + std::to_string(h.level) + ": " + sql);
      EXPECT_TRUE(StartsWith(sql, h.select));
      EXPECT_TRUE(Contains(sql, h.group));
      // The leave statement keeps its two-column order at all three levels, so the order head in
      // the table is not used for it.
      EXPECT_TRUE(
          EndsWith(sql, name == "FSQLAfastamento" ? " a.DataAfast order by 1,2 " : h.order));
    }
  }
}

TEST_F(MontarSQLsTest, OnlyTheDayHeadcountsNameTheParameterDate) {
  BuildStatements(report_, Inputs(2));
  for (const auto& f : kStatementFields) {
    const std::string name = f.name;
    const bool dayHeadcount = name == "FSQLFUNCPRIM" || name == "FSQLFUNULT";
    // A name is expected once even when the text uses it repeatedly, as FSQLFUNCPRIM does with
    // :pData. The other statements must yield an empty list.
    EXPECT_EQ(nrw::ParameterNames(f.field(report_)),
              dayHeadcount ? std::vector<std::string>{"pData"} : std::vector<std::string>{})
        << name;
  }
  // With >= a contract dismissed on pData itself still counts on that day; a null DataDem is one
  // with no dismissal.
  EXPECT_TRUE(Contains(Peer::FSQLFUNCPRIM(report_),
                       "and FuncLocal.DataTransf > :pData) "
                       "and (f.DataDem >= :pData or f.DataDem is "
                       "null) "));
}

TEST_F(MontarSQLsTest, SalaryStatementsReadEvent5002ThroughItsLiteral) {
  BuildStatements(report_, Inputs(1));
  const std::string literal = nrw::ValorParaSQL(nrw::Variant(5002));
  // The blank after the literal keeps a longer number that starts with the same digits from
  // matching.
  EXPECT_TRUE(Contains(Peer::FSQLSalarios(report_), "where ce.CodigoEvento = " + literal + " "));
  EXPECT_TRUE(Contains(Peer::FSQLFaixaSalarial(report_), "and ce.CodigoEvento = " + literal + " "));
}

// At level 1 the establishment filter restricts every indicator statement but not the
// grouping list, which lists every company that passes the company filter.
TEST_F(MontarSQLsTest, FinerFiltersRestrictTheIndicatorsButNotTheGroupingList) {
  const std::string estab =
      nrw::FilterInterval({"fl.CodigoEstab"}, "2", {nrw::TnpqTypeInclusionEx::Codigo}, true, 1);
  // An empty filter text would be found in any statement, and the checks below would pass without
  // proving anything.
  ASSERT_FALSE(estab.empty());
  BuildStatements(report_, Inputs(1, "", "2", ""));
  EXPECT_EQ(Peer::FSQLQuebra(report_),
            "select Emp.CodigoEmpresa ,Emp.NomeEmpresa from Empresa Emp where 0 = 0  order by 1");
  for (const auto& f : kStatementFields) {
    if (std::string(f.name) != "FSQLQuebra") {
      EXPECT_TRUE(Contains(f.field(report_), estab)) << f.name;
    }
  }

  // At level 2 the establishment filter does reach the grouping list, on the column e.CodigoEstab
  // instead of fl.CodigoEstab. The unit filter "01" is finer than the level, and comparing the
  // whole text shows that it stays out.
  BuildStatements(report_, Inputs(2, "", "2", "01"));
  const std::string grupo =
      nrw::FilterInterval({"e.CodigoEstab"}, "2", {nrw::TnpqTypeInclusionEx::Codigo}, true, 1);
  EXPECT_EQ(Peer::FSQLQuebra(report_),
            "select Emp.CodigoEmpresa ,E.CodigoEstab ,Emp.NomeEmpresa ,E.NomeEstab from Empresa "
            "Emp ,ESTAB E where Emp.CodigoEmpresa = E.CodigoEmpresa " +
                grupo + " order by 1,2 ");
}

TEST_F(MontarSQLsTest, WithoutInitialDateNoPeriodRestrictionButTheFinalDateStays) {
  // An initial date of 0 stands for no initial date.
  BuildStatements(report_, {1, "", "", "", 0, nrwtest::PeriodEnd()});
  for (const auto& f : kStatementFields) {
    EXPECT_FALSE(Contains(f.field(report_), "between")) << f.name;
    EXPECT_FALSE(Contains(f.field(report_), "f.dataadm <=")) << f.name;
  }
  // The final date is still needed to choose location rows and open leaves. FSQLFerias carries it
  // with the last millisecond of the day, the others as the bare date.
  EXPECT_TRUE(Contains(Peer::FSQLDEM(report_), "and B.DataTransf < '2025-12-31')"));
  EXPECT_TRUE(
      Contains(Peer::FSQLFerias(report_), "and FL2.Datatransf < '2025-12-31 23:59:59.999')"));
  EXPECT_TRUE(Contains(Peer::FSQLAfastamento(report_), "and (a.DataTermino > '2025-12-31' "));
  EXPECT_TRUE(Contains(Peer::FSQLSEXO(report_), "and FuncLocal.DataTransf < '2025-12-31')"));
  EXPECT_TRUE(Contains(Peer::FSQLIdade(report_), "and FuncLocal.DataTransf < '2025-12-31')"));
}

// Gives each field a different text, so that a cleared, rebuilt or swapped field shows up in
// ExpectMarkers.
void FillWithMarkers(TkvrIndicadores& report) {
  for (const auto& f : kStatementFields)
    f.field(report) = std::string("previous ") + f.name;
}

void ExpectMarkers(TkvrIndicadores& report) {
  for (const auto& f : kStatementFields)
    EXPECT_EQ(f.field(report), std::string("previous ") + f.name);
}

TEST_F(MontarSQLsTest, RefusesAnUnknownGroupingLevelAndKeepsEveryText) {
  for (int level : {0, 4, -1, 42}) {
    // Filled again for each level, so that every refusal is checked from a known state.
    FillWithMarkers(report_);
    try {
      BuildStatements(report_, Inputs(level));
      ADD_FAILURE() << "level " << level << " accepted";
    } catch (const nrw::Exception& e) {
      EXPECT_EQ(std::string(e.what()), "Nível de quebra inválido: " + std::to_string(level) +
                                           ". Use 1 (Empresa), 2 (Filial) ou 3 (Organograma).");
    }
    ExpectMarkers(report_);
  }
}

// A malformed filter ends the call with the filter's own message, whatever the level, even
// for a filter finer than the level; no text changes.
TEST_F(MontarSQLsTest, MalformedFilterEndsTheCallWithItsMessage) {
  struct Case {
    QueryInputs inputs;
    const char* column;
    std::string text;
    nrw::TnpqTypeInclusionEx kind;
  };
  // The last case pairs level 1 with a unit filter, which is finer than the level and must be
  // refused all the same.
  const Case cases[] = {
      {Inputs(1, "abc"), "fl.CodigoEmpresa", "abc", nrw::TnpqTypeInclusionEx::Codigo},
      {Inputs(3, "", "1-x"), "fl.CodigoEstab", "1-x", nrw::TnpqTypeInclusionEx::Codigo},
      {Inputs(1, "", "", "01;;"), "fl.ClassifOrgan", "01;;",
       nrw::TnpqTypeInclusionEx::Classificacao},
  };
  for (const Case& c : cases) {
    std::string expected;
    // The expected message comes from calling the filter directly with the same column, text and
    // kind, so the test holds no copy of its wording.
    try {
      nrw::FilterInterval({c.column}, c.text, {c.kind}, true, 1);
    } catch (const nrw::Exception& e) {
      expected = e.what();
    }
    // If the filter threw nothing, there would be no message to compare with and the case would be
    // pointless.
    ASSERT_FALSE(expected.empty()) << "the filter accepts '" << c.text << "'";
    FillWithMarkers(report_);
    try {
      BuildStatements(report_, c.inputs);
      ADD_FAILURE() << "'" << c.text << "' accepted";
    } catch (const nrw::Exception& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    // Stands after the try block so that the texts are checked whether or not the call threw.
    ExpectMarkers(report_);
  }
}

}  // namespace
