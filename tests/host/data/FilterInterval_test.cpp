// Unit filters: the conditions made from good texts, the messages for malformed ones, and
// hostile texts, which either fail or select exactly the rows their literal values name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "support/FixtureDatabase.h"
#include "support/MessageLanguage.h"

namespace nrw {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

constexpr auto kCode = TnpqTypeInclusionEx::Codigo;
constexpr auto kUnit = TnpqTypeInclusionEx::Classificacao;

// Filters one column. The result is either empty or starts with " and (", so it can only follow a
// condition already present in a WHERE clause.
std::string Filter(const std::string& column, const std::string& text, TnpqTypeInclusionEx kind) {
  return FilterInterval({column}, text, {kind}, true, 1);
}

TEST(FilterInterval, ConditionsOfGoodTexts) {
  // Conditions come in a fixed order: single values, then subtrees, then ranges. Repeated values
  // are dropped, so "9; 3-5, 1; 9" lists 9 and 1 once each before the range. Ranges keep the order
  // written and are not merged, even where 10-12 and 11-13 overlap.
  const struct {
    TnpqTypeInclusionEx kind;
    // Comma and semicolon both separate items, and blanks around items and range ends are ignored.
    // A unit range may use ".." or "-", a code range only "-".
    std::string text;
    // A subtree is the unit itself or anything starting with it and a dot. For "01.02*" that is
    // the first 6 characters against '01.02.', which leaves out '01.020'. Prefixes of equal length
    // share one IN list. The length counts characters, not bytes: 'ação.' is 5, though it takes 7
    // bytes in UTF-8.
    std::string condition;
  } cases[] = {
      {kCode, "", ""},
      {kCode, " \t ", ""},
      {kUnit, "  ", ""},
      {kCode, "1", " and (fl.CodigoEmpresa = 1)"},
      {kCode, " 1 ; 3-5 ", " and (fl.CodigoEmpresa = 1 or fl.CodigoEmpresa between 3 and 5)"},
      {kCode, "1,2;007", " and (fl.CodigoEmpresa in (1, 2, 7))"},
      {kCode, "9; 3-5, 1; 9",
       " and (fl.CodigoEmpresa in (9, 1) or fl.CodigoEmpresa between 3 and 5)"},
      {kCode, "3 - 5", " and (fl.CodigoEmpresa between 3 and 5)"},
      {kCode, "5-5", " and (fl.CodigoEmpresa between 5 and 5)"},
      {kUnit, "01.02", " and (fl.ClassifOrgan = '01.02')"},
      {kUnit, "01.02..01.05", " and (fl.ClassifOrgan between '01.02' and '01.05')"},
      {kUnit, "01 - 02", " and (fl.ClassifOrgan between '01' and '02')"},
      {kUnit, "01.02*",
       " and (fl.ClassifOrgan = '01.02' or substr(fl.ClassifOrgan, 1, 6) = '01.02.')"},
      {kUnit, " 01.02.* ",
       " and (fl.ClassifOrgan = '01.02' or substr(fl.ClassifOrgan, 1, 6) = '01.02.')"},
      {kUnit, "01;02.01*,03..04",
       " and (fl.ClassifOrgan in ('01', '02.01') or substr(fl.ClassifOrgan, 1, 6) = '02.01.' or "
       "fl.ClassifOrgan between '03' and '04')"},
      {kUnit, "01.02*; 01.03*; 1*; 01.02",
       " and (fl.ClassifOrgan in ('01.02', '01.03', '1') or substr(fl.ClassifOrgan, 1, 6) in "
       "('01.02.', '01.03.') or substr(fl.ClassifOrgan, 1, 2) = '1.')"},
      {kCode, "10-12; 1-3; 200-900000; 5; 4-4; 14; 11-13",
       " and (fl.CodigoEmpresa in (5, 14) or fl.CodigoEmpresa between 10 and 12 "
       "or fl.CodigoEmpresa between 1 and 3 or fl.CodigoEmpresa between 200 and 900000 or "
       "fl.CodigoEmpresa between 4 and 4 or fl.CodigoEmpresa between 11 and 13)"},
      {kUnit, "01; 03; O'Brien", " and (fl.ClassifOrgan in ('01', '03', 'O''Brien'))"},
      {kUnit, "O'Brien", " and (fl.ClassifOrgan = 'O''Brien')"},
      {kUnit, "ação*",
       " and (fl.ClassifOrgan = 'ação' or substr(fl.ClassifOrgan, 1, 5) = 'ação.')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string column = c.kind == kCode ? "fl.CodigoEmpresa" : "fl.ClassifOrgan";
    EXPECT_EQ(Filter(column, c.text, c.kind), c.condition);
  }
}

// The messages as a user of the default language reads them (docs/filters.md).
TEST(FilterInterval, MalformedTextsFailNamingTheColumnAndTheItem) {
  // Lives to the end of the test, so the messages below are made in Portuguese.
  const nrwtest::MessageLanguage portuguese("pt-BR");
  const struct {
    TnpqTypeInclusionEx kind;
    // A code is digits only and must fit the integer type, so a sign, a decimal point or twenty
    // nines are refused. Separators may not leave an empty item, not even at the end.
    std::string text;
    // The message quotes the part that failed: "1-2-3" splits at its first hyphen, so "2-3" is
    // reported as the bad end. An empty item quotes the whole text, there being nothing else to
    // show. Unprintable or invalid bytes appear as \x01 or \xFF, and a long item is cut after 80
    // characters with an ellipsis.
    std::string message;
  } cases[] = {
      {kCode, "abc", "Filtro inválido em fl.CodigoEmpresa: \"abc\" não é um código."},
      {kCode, "1;;2", "Filtro inválido em fl.CodigoEmpresa: item vazio em \"1;;2\"."},
      {kCode, "1,2;", "Filtro inválido em fl.CodigoEmpresa: item vazio em \"1,2;\"."},
      {kCode, "3-", "Filtro inválido em fl.CodigoEmpresa: \"3-\" é um intervalo incompleto."},
      {kCode, "-3", "Filtro inválido em fl.CodigoEmpresa: \"-3\" é um intervalo incompleto."},
      {kCode, "5-3",
       "Filtro inválido em fl.CodigoEmpresa: \"5-3\" é um intervalo invertido (o início é "
       "maior que o fim)."},
      {kCode, "1-2-3", "Filtro inválido em fl.CodigoEmpresa: \"2-3\" não é um código."},
      {kCode, "1*", "Filtro inválido em fl.CodigoEmpresa: \"1*\" não é um código."},
      {kCode, "1..3", "Filtro inválido em fl.CodigoEmpresa: \"1..3\" não é um código."},
      {kCode, "1.5", "Filtro inválido em fl.CodigoEmpresa: \"1.5\" não é um código."},
      {kCode, "+1", "Filtro inválido em fl.CodigoEmpresa: \"+1\" não é um código."},
      {kCode, "1 2", "Filtro inválido em fl.CodigoEmpresa: \"1 2\" não é um código."},
      {kCode, "99999999999999999999",
       "Filtro inválido em fl.CodigoEmpresa: \"99999999999999999999\" não é um código."},
      {kUnit, "*", "Filtro inválido em fl.ClassifOrgan: \"*\" não indica uma classificação."},
      {kUnit, "01*02",
       "Filtro inválido em fl.ClassifOrgan: \"01*02\": o \"*\" só pode encerrar uma "
       "classificação."},
      {kUnit, "01*..02",
       "Filtro inválido em fl.ClassifOrgan: \"01*..02\": o \"*\" só pode encerrar uma "
       "classificação."},
      {kUnit, "01..02*",
       "Filtro inválido em fl.ClassifOrgan: \"01..02*\": o \"*\" só pode encerrar uma "
       "classificação."},
      {kUnit, "01..", "Filtro inválido em fl.ClassifOrgan: \"01..\" é um intervalo incompleto."},
      {kUnit, "02..01",
       "Filtro inválido em fl.ClassifOrgan: \"02..01\" é um intervalo invertido (o início é "
       "maior que o fim)."},
      {kUnit, "01..02..03",
       "Filtro inválido em fl.ClassifOrgan: \"01..02..03\" não é um intervalo válido."},
      {kUnit, "01-02..03",
       "Filtro inválido em fl.ClassifOrgan: \"01-02..03\" não é um intervalo válido."},
      {kUnit, "01; ;02", "Filtro inválido em fl.ClassifOrgan: item vazio em \"01; ;02\"."},
      {kUnit, std::string("01\x01") + "02",
       "Filtro inválido em fl.ClassifOrgan: \"01\\x0102\" contém um caractere inválido."},
      {kUnit, "01\xff",
       "Filtro inválido em fl.ClassifOrgan: \"01\\xFF\" contém um caractere inválido."},
      {kCode, std::string(3000, '7') + "x",
       "Filtro inválido em fl.CodigoEmpresa: \"" + std::string(80, '7') + "…\" não é um código."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string column = c.kind == kCode ? "fl.CodigoEmpresa" : "fl.ClassifOrgan";
    try {
      Filter(column, c.text, c.kind);
      // Reached only if nothing was thrown. It records the failure without throwing, so the loop
      // goes on to the next case.
      ADD_FAILURE() << "accepted";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

TEST(FilterInterval, RefusesWhatItCannotFilter) {
  // These calls raise instead of returning an empty condition, which would silently select every
  // row. Two columns are refused even when each has its own kind.
  EXPECT_THROW(FilterInterval({}, "1", {}, true, 1), Exception);
  EXPECT_THROW(FilterInterval({"a", "b"}, "1", {kCode, kCode}, true, 1), Exception);
  EXPECT_THROW(FilterInterval({"a"}, "1", {TnpqTypeInclusionEx::None}, true, 1), Exception);
  // The flag and the number change nothing.
  EXPECT_EQ(FilterInterval({"a"}, "1-2", {kCode}, false, 0),
            FilterInterval({"a"}, "1-2", {kCode}, true, 1));
}

class FilterOnTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rows 6, 7 and 13 store, as plain data, the quote-laden texts that the tests below pass as
    // filters. Rows 8 to 11 hold % and _ beside ordinary characters, so a pattern match would
    // select more rows than an exact one.
    fixture_.Exec(
        "create table u (code integer, unit text);"
        "insert into u values (1, '01'), (2, '01.02'), (3, '01.02.003'), (4, '01.020'),"
        " (5, '02'), (6, 'x'' or ''1''=''1'), (7, ''') or (''1''=''1'), (8, '%'),"
        " (9, '%.1'), (10, 'a.1'), (11, '_.1'), (12, '01.03'), (13, 'x''');");
    // Makes this database the default connection, which Select relies on.
    fixture_.Open();
  }

  // Codes of the rows the condition selects, inside a statement that selects every row.
  std::vector<int64_t> Select(const std::string& column, const std::string& text,
                              TnpqTypeInclusionEx kind) {
    // The filter starts with "and", so the always true "0 = 0" gives it something to follow.
    // Ordering by code lets the results be compared as plain lists.
    TnQueryPtr q = ExecutarSQL(
        "select code from u where 0 = 0 " + Filter(column, text, kind) + " order by code", true,
        false);
    std::vector<int64_t> codes;
    for (; !q->Eof(); q->Next())
      codes.push_back(q->AsInteger(0));
    return codes;
  }

  nrwtest::FixtureDatabase fixture_{false};
};

TEST_F(FilterOnTable, SelectsExactlyTheValuesNamed) {
  // Unit ranges compare as text, so "01.02..01.03" also takes '01.02.003' and '01.020', which sort
  // between the two ends. The subtree "01.02*" takes the first of these but not the second.
  const struct {
    const char* column;
    TnpqTypeInclusionEx kind;
    std::string text;
    std::vector<int64_t> codes;
  } cases[] = {
      {"code", kCode, "1;3-5", {1, 3, 4, 5}},
      {"code", kCode, "12-13, 2", {2, 12, 13}},
      {"u.code", kCode, "0007", {7}},
      {"unit", kUnit, "01.02*", {2, 3}},
      {"unit", kUnit, "01*", {1, 2, 3, 4, 12}},
      {"unit", kUnit, "01.02..01.03", {2, 3, 4, 12}},
      {"unit", kUnit, "02;01", {1, 5}},
      // Wildcards of LIKE are plain characters here.
      {"unit", kUnit, "%*", {8, 9}},
      {"unit", kUnit, "_*", {11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(Select(c.column, c.text, c.kind), ElementsAreArray(c.codes));
  }
}

// Long lists stay within SQLite's limits on the depth of an expression (1000) whatever mix
// of values, ranges and subtrees they hold.
TEST_F(FilterOnTable, TenThousandItemsSelectLikeAShortList) {
  // Joins the items with semicolons and puts none at the end, since a trailing separator counts as
  // an empty item and would be refused.
  const auto list = [](int count, const std::function<std::string(int)>& item) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += (i == 0 ? "" : ";") + item(i);
    return text;
  };
  const struct {
    const char* what;
    const char* column;
    TnpqTypeInclusionEx kind;
    std::string text;
    // The table has only codes 1 to 13, so the start of each list decides the result. The ranges
    // begin 2-3, 6-7, 10-11 and then 14-15, which is already past the last row.
    std::vector<int64_t> codes;
  } cases[] = {
      {"values",
       "code",
       kCode,
       list(10000, [](int i) { return std::to_string(i * 2 + 1); }),
       {1, 3, 5, 7, 9, 11, 13}},
      {"ranges",
       "code",
       kCode,
       list(10000,
            [](int i) { return std::to_string(i * 4 + 2) + "-" + std::to_string(i * 4 + 3); }),
       {2, 3, 6, 7, 10, 11}},
      {"mixed",
       "code",
       kCode,
       list(10000,
            [](int i) {
              // Odd positions give single values from 101 up, which match no row. Even positions
              // give one-number ranges such as 4-4, so the even codes up to 12 are selected.
              return i % 2 ? std::to_string(i + 100) : std::to_string(i) + "-" + std::to_string(i);
            }),
       {2, 4, 6, 8, 10, 12}},
      {"units and subtrees",
       "unit",
       kUnit,
       list(10000,
            [](int i) {
              // No stored unit starts with 08 or 09, so only the two units appended after the long
              // list can match: '01.03' is row 12 and '02' is row 5.
              return i % 2 ? "09." + std::to_string(i) + "*" : "08." + std::to_string(i);
            }) +
           ";01.03;02",
       {5, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An expression nested too deeply would make SQLite refuse the statement, so this checks that
    // it can be prepared as well as what it selects.
    EXPECT_EQ(Select(c.column, c.text, c.kind), c.codes);
  }
}

// A contract's location row is found by an index that holds the filtered column after the
// contract's own columns. A short list may be searched in it value by value; a long one must
// be checked against the row found, not searched once per value for every contract.
TEST(FilterInterval, ALongListIsCheckedOnTheRowAndNotSearchedValueByValue) {
  nrwtest::FixtureDatabase fixture(false);
  // The index starts with company and contract, which the query fixes, so SQLite can go on to
  // search by estab if the condition allows it.
  fixture.Exec(
      "create table loc (company integer, contract integer, estab integer, unit text);"
      "create index loc_latest on loc (company, contract, estab, unit);"
      "insert into loc values (1, 1, 5, '01'), (1, 2, 40, '01.40'), (1, 3, 7, '07');");
  fixture.Open();
  // Numbers run from 1 to count. With the prefix "01." they make units such as '01.40'.
  const auto list = [](int count, const std::string& prefix) {
    std::string text;
    for (int i = 1; i <= count; ++i)
      text += (i == 1 ? "" : ";") + prefix + std::to_string(i);
    return text;
  };
  const struct {
    const char* column;
    TnpqTypeInclusionEx kind;
    std::string text;
    bool searched;  // the index search uses the filtered column
    // The values 1 to 32 include establishments 5 and 7 but not 40, so contracts 1 and 3 are
    // expected. Adding 33 changes no row, only how the index is used: the switch lies between 32
    // and 33 values.
    std::vector<int64_t> contracts;
  } cases[] = {
      {"loc.estab", kCode, "5;40", true, {1, 2}},
      {"loc.estab", kCode, list(32, ""), true, {1, 3}},
      {"loc.estab", kCode, list(33, ""), false, {1, 3}},
      {"loc.estab", kCode, list(10000, ""), false, {1, 2, 3}},
      {"loc.unit", kUnit, list(10000, "01.") + ";01;07", false, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.text.substr(0, 20));
    // Both statements below share this text, so the plan examined belongs to the same condition
    // that produces the rows.
    const std::string where =
        "from loc where company = 1 and contract in (1, 2, 3) " + Filter(c.column, c.text, c.kind);
    std::string plan;
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail of a step. The steps are joined so
    // that the search covers the whole plan.
    for (TnQueryPtr q = ExecutarSQL("explain query plan select contract " + where, true, false);
         !q->Eof(); q->Next())
      plan += q->AsString(3) + "\n";
    // Drops the leading "loc.", because the plan names index columns without their table.
    const std::string column = std::string(c.column).substr(4);
    // SQLite lists the columns used to search an index as "estab=?". If the filtered column is not
    // among them, it is checked on the row found. The plan is printed on failure.
    EXPECT_EQ(plan.find(column + "=?") != std::string::npos, c.searched) << plan;
    std::vector<int64_t> contracts;
    for (TnQueryPtr q = ExecutarSQL("select contract " + where + " order by 1", true, false);
         !q->Eof(); q->Next())
      contracts.push_back(q->AsInteger(0));
    // The way the index is used must not change the answer, so the rows are checked for short and
    // long lists alike.
    EXPECT_EQ(contracts, c.contracts);
  }
}

TEST_F(FilterOnTable, HostileCodeTextsFail) {
  const nrwtest::MessageLanguage portuguese("pt-BR");
  // Some of these are valid numbers in SQL, such as 0x10 and 1e3, but a code accepts digits alone.
  // The others fail because each item must be one code or one range.
  for (const std::string text :
       {"1 or 1=1", "1) or (1=1", "1; delete from u", "1--", "1 -- x", "1/* */", "1 /**/ or 1",
        "') or ('1'='1", "0x10", "1e3", "1 union select 1"}) {
    SCOPED_TRACE(text);
    // The error comes from building the filter, so no statement is run. Only the start of the
    // message is checked, since the rest depends on the item.
    EXPECT_THAT([&] { Filter("code", text, kCode); },
                ThrowsMessage<Exception>(HasSubstr("Filtro inválido em code:")));
  }
}

TEST_F(FilterOnTable, HostileUnitTextsStayInsideLiterals) {
  // Quotes are doubled inside the literal, so the whole text is one value to compare: "x' or
  // '1'='1" finds only row 6, whose unit is that very text. Were the quote to end the literal, the
  // OR would select every row.
  const struct {
    // A semicolon still separates items: "x'; drop table u" is a list of two values, the first of
    // which is row 13 and the second no row.
    std::string text;
    std::vector<int64_t> codes;  // rows whose unit is exactly a value of the text
  } selecting[] = {
      {"x' or '1'='1", {6}},
      {"') or ('1'='1", {7}},
      {"' or 1=1 or unit='", {}},
      {"01' or unit like '%", {}},
      {"01 / c", {}},
      {"x'*", {13}},
      {"x'; drop table u", {13}},
      {"01\" or \"1\"=\"1", {}},
      {"01'); select ('1", {}},
  };
  for (const auto& c : selecting) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(Select("unit", c.text, kUnit), ElementsAreArray(c.codes));
  }
  // Texts that are malformed in the syntax fail before any SQL is made.
  for (const std::string text : {"01' --", "01'/**/--", "01 /* c */", "a--b", "'*'"}) {
    SCOPED_TRACE(text);
    // Hyphens are read as range marks and a star may only end a unit, so these texts break the
    // filter's own syntax whatever their quotes.
    EXPECT_THROW(Filter("unit", text, kUnit), Exception);
  }
}

}  // namespace
}  // namespace nrw
