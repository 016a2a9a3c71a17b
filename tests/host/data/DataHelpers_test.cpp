// The data helpers: running statements through the default connection, parameter names as
// SQLite sees them, releasing results, buffering with CDS and searching with Locate, the
// default connection, and SQL literals.
#include "nrw/DataHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "nrw/Exception.h"
#include "sql/SqliteDatabase.h"
#include "support/FixtureDatabase.h"

namespace nrw {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::ThrowsMessage;

// Distinct parameter names in SQLite's own reading of a statement, in order of first use.
std::vector<std::string> SqliteParameterNames(const std::string& sql) {
  // An in-memory database is enough because no case names a stored table. Preparing resolves table
  // names, so a case that reads a real table would fail here before any parameter could be
  // compared.
  const sqlite::DatabaseHandle db =
      sqlite::OpenDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
  // Declared after the connection so that it is destroyed first: SQLite wants statements finalized
  // before their connection closes.
  const sqlite::StatementHandle statement = sqlite::PrepareStatement(db.get(), sql);
  std::vector<std::string> names;
  // SQLite numbers parameters from 1 and gives a repeated name a single index, so ":b, :a, :b"
  // counts 2. The returned name includes its colon, which the + 1 skips. A bare "?" has a null
  // name, so cases must use named parameters.
  for (int i = 1; i <= sqlite3_bind_parameter_count(statement.get()); ++i)
    names.emplace_back(sqlite3_bind_parameter_name(statement.get(), i) + 1);
  return names;
}

TEST(ParameterNames, FirstAppearanceOrderEachOnceAndAsSqliteReadsThem) {
  // Colons inside string literals, quoted identifiers and comments are not parameters, even when
  // the quote is doubled as in 'it'':s :no'. Names are case-sensitive, so :p1 and :P1 are two
  // entries.
  const struct {
    std::string sql;
    std::vector<std::string> names;
  } cases[] = {
      {"select 1", {}},
      {"select :b, :a, :b", {"b", "a"}},
      {"select * from (select 1 as x) where x > :pData or x < :pData", {"pData"}},
      {"select ':no', 'it'':s :no', :yes", {"yes"}},
      {"select \"a:no\" as c, :yes from (select 1 as \"a:no\")", {"yes"}},
      {"select 1 as [x:no], 2 as `y:no`, :yes", {"yes"}},
      {"select :a -- :no\n , :b /* :no \n :no */, :c", {"a", "b", "c"}},
      {"select :p1,:p_2,:P1", {"p1", "p_2", "P1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_THAT(ParameterNames(c.sql), ElementsAreArray(c.names));
    // SQLite is asked as well, so an expectation that misstates its rules fails here even if
    // ParameterNames makes the same mistake.
    EXPECT_THAT(SqliteParameterNames(c.sql), ElementsAreArray(c.names));
  }
  // Not statements SQLite could prepare, but scanned the same way.
  EXPECT_THAT(ParameterNames("'unclosed :no"), IsEmpty());
  EXPECT_THAT(ParameterNames(":a /* unclosed :no"), ElementsAre("a"));
  // A colon with no name character right after it starts no parameter.
  EXPECT_THAT(ParameterNames("a : b :"), IsEmpty());
}

TEST(ExecutarSQL, RunsOnTheDefaultConnectionOrTheOneGiven) {
  // Clears any default set earlier in the process, so the two checks below do not depend on the
  // order in which tests run.
  SetDefaultConnection(nullptr);
  EXPECT_THROW(ExecutarSQL("select 1", true, false), Exception);
  EXPECT_THROW(DefaultConnection(), Exception);

  nrwtest::FixtureDatabase first(false), second(false);
  // Both databases hold the same table with a different value, so the number read back tells which
  // connection ran the statement.
  first.Exec("create table t (x integer); insert into t values (1);");
  second.Exec("create table t (x integer); insert into t values (2);");
  std::unique_ptr<Connection> other = OpenSqlite(second.Path());
  // Opening the fixture makes its connection the default. The one from OpenSqlite has to be passed
  // explicitly.
  Connection& connection = first.Open();
  EXPECT_EQ(&DefaultConnection(), &connection);

  TnQueryPtr q = ExecutarSQL("select x from t", true, false, -1, "", nullptr, true);
  EXPECT_EQ(q->AsInteger(0), 1);
  // A connection given in the call wins over the default, which would have read 1.
  q = ExecutarSQL("select x from t", false, true, -1, "", other.get());
  EXPECT_EQ(q->AsInteger(0), 2);
  // The row limit is accepted and limits nothing.
  q = ExecutarSQL("select 1 union all select 2", true, true, 1);
  // With a limit of 1 in force, this step would reach the end. The second row is still there, so
  // Eof stays false.
  q->Next();
  EXPECT_FALSE(q->Eof());
}

TEST(ExecutarSQL, ThreadScopeGivesEachThreadItsOwnConnection) {
  nrwtest::FixtureDatabase first(false), second(false);
  first.Exec("create table t (x integer); insert into t values (1);");
  second.Exec("create table t (x integer); insert into t values (2);");
  first.Open();
  std::unique_ptr<Connection> other = OpenSqlite(second.Path());
  // Reads through whatever default connection applies to the calling thread, so the same lambda
  // gives 2 inside a scope and 1 outside it.
  const auto value = [] { return ExecutarSQL("select x from t", true, false)->AsInteger(0); };
  int64_t onScopedThread = 0, onOtherThread = 0;
  std::thread scoped([&] {
    // The scope is created on the thread it is meant for and ends with it. The other database must
    // outlive it, since the scope is given a reference.
    const ThreadConnectionScope scope(*other);
    onScopedThread = value();
  });
  // Joining before the results are compared makes the plain integers fit to read here without a
  // lock.
  scoped.join();
  // A thread without a scope of its own falls back to the shared default and reads 1.
  std::thread([&] { onOtherThread = value(); }).join();
  EXPECT_EQ(onScopedThread, 2);
  EXPECT_EQ(onOtherThread, 1);
  {
    // On the main thread the override lasts until the closing brace, after which the shared
    // default is used again.
    const ThreadConnectionScope scope(*other);
    EXPECT_EQ(value(), 2);
  }
  EXPECT_EQ(value(), 1);
}

TEST(ExecutarSQL, ValueFormGivesOneValuePerNameInOrderOfFirstAppearance) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec(
      "create table f (adm date, dem date);"
      "insert into f values ('2024-01-10', null), ('2024-02-20', '2024-03-05'),"
      " ('2024-04-01', null);");
  fixture.Open();
  // :pData twice, then :pLimite: two values.
  TnQueryPtr q = ExecutarSQL(
      "select count(*) from f where adm <= :pData and (dem >= :pData or dem is null)"
      " and adm >= :pLimite",
      {Variant::FromDateTime(EncodeDate(2024, 3, 1)), Variant("2024-01-01")}, true, true);
  // With pData 2024-03-01 and pLimite 2024-01-01, the first row counts because its dem is null and
  // the second because 2024-03-05 is not before pData. The third starts on 2024-04-01, after
  // pData, and is left out.
  EXPECT_EQ(q->AsInteger(0), 2);
  // Three uses of two names need two values. One value is refused, and the message states the
  // number of names.
  EXPECT_THAT([] { ExecutarSQL("select :a, :b, :a", {Variant(1)}, true, true); },
              ThrowsMessage<Exception>(HasSubstr("2 named parameters")));
  EXPECT_THROW(ExecutarSQL("select :a", true, false), EDatabaseError)
      << "the statement form gives no value";
}

TEST(DestruirSQL, ReleasesAndAcceptsAnEmptyVariable) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Open();
  TnQueryPtr q = ExecutarSQL("select 1", true, false);
  // Takes the variable itself and leaves it null, so a second call on the same variable has
  // nothing to release and does not raise.
  DestruirSQL(q);
  EXPECT_EQ(q, nullptr);
  EXPECT_NO_THROW(DestruirSQL(q));
}

class CdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A grouping list: company, establishment, unit, name. Stored out of order, so the
    // result's own order (by name) differs from the key order.
    fixture_.Exec(
        "create table g (emp integer, estab integer, unit text, name text);"
        "insert into g values (2, 1, '01', 'a'), (1, 2, '01.02', 'b'), (1, 1, '01.020', 'c'),"
        " (1, 1, '01.02', 'd'), (2, 1, '01', 'e'), (10, 1, '01', 'f'), (1, 1, '1', 'g');");
    fixture_.Open();
    // Still a streaming result, placed on row "a". Each test chooses when to buffer it with CDS,
    // after zero or more steps.
    query_ = ExecutarSQL("select emp, estab, unit, name from g order by name", true, true);
  }

  // Names are unique in the table, so the name alone identifies the current row, even between rows
  // with equal keys.
  std::string Name() { return query_->AsString(3); }

  // Members are destroyed in reverse order, so the result below is released before the database it
  // reads from.
  nrwtest::FixtureDatabase fixture_{false};
  TnQueryPtr query_;
};

TEST_F(CdsTest, LocatesTheFirstRowWithTheLeadingColumns) {
  TnQuery& cds = CDS(query_);
  EXPECT_EQ(&cds, query_.get()) << "the variable keeps owning the result";
  // A key of n values is compared with the first n columns, and the first match in result order
  // wins: {1, 1} gives "c", which comes before "d" and "g". Text must match whole, so "01.02"
  // passes over "01.020" and finds "d".
  const struct {
    std::vector<Variant> key;
    const char* name;  // nullptr: not found
  } cases[] = {
      {{Variant(1)}, "b"},
      {{Variant(2)}, "a"},
      {{Variant(int64_t{10})}, "f"},
      {{Variant(3)}, nullptr},
      {{Variant(1), Variant(1)}, "c"},
      {{Variant(1), Variant(2)}, "b"},
      {{Variant(2), Variant(2)}, nullptr},
      {{Variant(1), Variant(1), Variant("01.02")}, "d"},
      {{Variant(1), Variant(1), Variant("01.020")}, "c"},
      {{Variant(1), Variant(1), Variant("1")}, "g"},
      {{Variant(1), Variant(1), Variant("01.03")}, nullptr},
      {{Variant(1), Variant(1), Variant(1)}, nullptr},  // a number is not the text '1'
      {{Variant(2), Variant(1), Variant("01")}, "a"},
  };
  cds.First();
  // Starting past the first row shows that the search does not begin at the current one: {2} must
  // find "a", which lies behind.
  cds.Next();  // current row "b"
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.key.size()) + " keys, expecting " +
                 (c.name ? c.name : "none"));
    // Kept for the keys that are not found. For example {3} follows the key that found "f", so the
    // row must still be "f".
    const std::string before = Name();
    const bool found = cds.Locate(c.key);
    EXPECT_EQ(found, c.name != nullptr);
    EXPECT_EQ(Name(), c.name ? c.name : before) << "a failed Locate leaves the row alone";
  }
  // An empty key, or five values against four columns, is an error and not a plain "not found".
  EXPECT_THROW(cds.Locate({}), Exception);
  EXPECT_THROW(cds.Locate({1, 1, "01", "a", 5}), Exception);
}

TEST_F(CdsTest, BufferedResultWalksAgainFromTheFirstRow) {
  TnQuery& cds = CDS(query_);
  for (int pass = 0; pass < 2; ++pass) {
    std::string names;
    // The column was selected as "name", so finding it as "NAME" shows that the lookup ignores
    // case.
    for (cds.First(); !cds.Eof(); cds.Next())
      names += cds.AsString(cds.FieldIndex("NAME"));
    EXPECT_EQ(names, "abcdefg");
  }
  // The last pass stopped at the end of the rows, and Locate still finds row "f" from there.
  ASSERT_TRUE(cds.Locate({Variant(10)}));
  EXPECT_EQ(cds.AsInteger(0), 10);
  EXPECT_EQ(cds.AsFloat(1), 1.0);
  EXPECT_EQ(&CDS(query_), &cds) << "buffering twice keeps the buffer";
}

TEST_F(CdsTest, BuffersTheRestOfAStreamingResult) {
  // The two steps pass "a" and "b", so "c" is current when the buffer is made.
  query_->Next();
  query_->Next();
  TnQuery& cds = CDS(query_);
  EXPECT_EQ(cds.AsString(3), "c");
  int rows = 0;
  for (cds.First(); !cds.Eof(); cds.Next())
    ++rows;
  // Seven rows less the two already passed: First now returns to "c", not to "a".
  EXPECT_EQ(rows, 5);
  EXPECT_FALSE(cds.Locate({Variant(1), Variant(2)})) << "row 'b' was passed";
  // Over the whole result this key finds "a". With that row gone, the next one with company 2 is
  // "e".
  EXPECT_TRUE(cds.Locate({Variant(2)}));
  EXPECT_EQ(cds.AsString(3), "e");
}

TEST_F(CdsTest, LocateNeedsABufferedResult) {
  EXPECT_THROW(query_->Locate({1}), Exception);
}

TEST(CdsValues, BufferedValuesReadLikeStreamedOnes) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Open();
  TnQueryPtr q = ExecutarSQL("select null, '2024-03-31 23:59:59.999', 2.5, 'x', '7'", true, true);
  TnQuery& cds = CDS(q);
  EXPECT_TRUE(cds.IsNull(0));
  // A null reads as zero or empty text in each type, so only IsNull tells it apart from a real
  // zero.
  EXPECT_EQ(cds.AsInteger(0), 0);
  EXPECT_EQ(cds.AsString(0), "");
  EXPECT_EQ(cds.AsDateTime(0), 0.0);
  EXPECT_EQ(cds.AsDateTime(1), EncodeDateTime(2024, 3, 31, 23, 59, 59, 999));
  EXPECT_EQ(cds.AsString(2), "2.5");
  EXPECT_EQ(cds.AsInteger(4), 7);
  // Text that is no date or number raises, unlike null, and the message quotes it.
  EXPECT_THAT([&] { cds.AsDateTime(3); }, ThrowsMessage<EConvertError>(HasSubstr("'x'")));
  EXPECT_THROW(cds.AsInteger(3), EConvertError);
  cds.Next();
  EXPECT_TRUE(cds.Eof());
  // Once past the only row there is no current value, and reading raises instead of giving the
  // last one again.
  EXPECT_THROW(cds.AsString(0), Exception);
  TnQueryPtr none;
  EXPECT_THROW(CDS(none), Exception);
}

TEST(ValorParaSQL, LiteralsWithAndWithoutADefaultConnection) {
  const TDateTime day = EncodeDate(2024, 3, 1);
  const TDateTime lastMoment = EndOfTheMonth(day);
  // Without a type, a date at midnight is written as the date alone and any other time with
  // milliseconds. The Date type drops the time, also when the value is text, so "2024-03-31 10:00"
  // becomes '2024-03-31'.
  const struct {
    Variant value;
    TnSqlFieldType type;
    const char* literal;
  } cases[] = {
      {Variant(5002), TnSqlFieldType::Unknown, "5002"},
      {Variant(int64_t{-7}), TnSqlFieldType::Unknown, "-7"},
      {Variant(5002.0), TnSqlFieldType::Unknown, "5002"},
      {Variant(1.25), TnSqlFieldType::Unknown, "1.25"},
      {Variant("O'Brien"), TnSqlFieldType::Unknown, "'O''Brien'"},
      {Variant(""), TnSqlFieldType::Unknown, "''"},
      {Variant(), TnSqlFieldType::Unknown, "NULL"},
      {Variant::FromDateTime(day), TnSqlFieldType::Unknown, "'2024-03-01'"},
      {Variant::FromDateTime(lastMoment), TnSqlFieldType::Unknown, "'2024-03-31 23:59:59.999'"},
      {Variant::FromDateTime(EncodeDateTime(2024, 3, 1, 8, 5, 0, 0)), TnSqlFieldType::Unknown,
       "'2024-03-01 08:05:00.000'"},
      {Variant::FromDateTime(lastMoment), TnSqlFieldType::Date, "'2024-03-31'"},
      {Variant::FromDateTime(day), TnSqlFieldType::Date, "'2024-03-01'"},
      {Variant("2024-03-31 10:00"), TnSqlFieldType::Date, "'2024-03-31'"},
  };
  // Makes the first pass run with no default connection. The second opens one, and the literals
  // must be the same.
  SetDefaultConnection(nullptr);
  for (int withConnection = 0; withConnection < 2; ++withConnection) {
    nrwtest::FixtureDatabase fixture(false);
    if (withConnection)
      fixture.Open();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.literal);
      EXPECT_EQ(ValorParaSQL(c.value, c.type), c.literal);
      if (c.type == TnSqlFieldType::Unknown) {
        EXPECT_EQ(ValorParaSQL(c.value), c.literal);
      }
    }
  }
  EXPECT_THROW(ValorParaSQL(Variant("not a date"), TnSqlFieldType::Date), EConvertError);
}

TEST(ValorParaSQL, LiteralsRoundTripThroughTheDatabase) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Open();
  // Holds a quote, both comment marks and a semicolon. If the quote were not doubled, the literal
  // would end at "it" and the rest would be read as SQL.
  const std::string text = "it's -- /* not */ a comment; 'x'";
  TnQueryPtr q = ExecutarSQL(
      "select " + ValorParaSQL(Variant(text)) + ", " + ValorParaSQL(Variant(5002)) + " + 1", true,
      false);
  EXPECT_EQ(q->AsString(0), text);
  EXPECT_EQ(q->AsInteger(1), 5003);
}

TEST(ValorParaSQL, PeriodEndingAtTheLastMomentAdmitsEveryDateOfTheFinalMonth) {
  nrwtest::FixtureDatabase fixture(false);
  fixture.Exec(
      "create table pc (compet date);"
      "insert into pc values ('2023-12-31'), ('2024-01-01'), ('2024-03-01'), ('2024-03-31'),"
      " ('2024-04-01');");
  fixture.Open();
  const TDateTime start = EncodeDate(2024, 1, 1);
  const TDateTime end = EndOfTheMonth(EncodeDate(2024, 3, 10));
  // The dates are stored as text and compare as text. '2024-03-31' sorts before '2024-03-31
  // 23:59:59.999' and is admitted, while '2024-04-01' sorts after it. The start is a bare date
  // because '2024-01-01' would sort before the same day written with a time, and that row would be
  // lost.
  TnQueryPtr q =
      ExecutarSQL("select compet from pc where compet between " +
                      ValorParaSQL(Variant::FromDateTime(start), TnSqlFieldType::Date) + " and " +
                      ValorParaSQL(Variant::FromDateTime(end)) + " order by compet",
                  true, false);
  std::vector<std::string> selected;
  for (; !q->Eof(); q->Next())
    selected.push_back(q->AsString(0));
  EXPECT_THAT(selected, ElementsAre("2024-01-01", "2024-03-01", "2024-03-31"));
}

}  // namespace
}  // namespace nrw
