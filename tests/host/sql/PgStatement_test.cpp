// What the PostgreSQL layer sends, checked without a server: ":name" parameters turned into
// "$n" with the host's scanner (one number per name, quoted text, comments and casts left
// alone), each value bound as text with its type, mismatches refused with the statement;
// typed date literals; connection strings told from file paths, and passwords refused
// without being repeated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nrw/DateTime.h"
#include "nrw/Exception.h"
#include "nrw/Postgres.h"
#include "sql/PgLiterals.h"
#include "sql/PgStatement.h"

namespace nrw::pg {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;
using ::testing::ThrowsMessage;

TDateTime Day(int y, int m, int d) {
  return EncodeDate(y, m, d);
}

TEST(PgStatement, NamesBecomeNumbersOncePerNameOutsideQuotesCommentsAndCasts) {
  const struct {
    std::string sql;
    std::vector<std::string> names;
    std::string text;
  } cases[] = {
      {"select 1", {}, "select 1"},
      {"a > :pData and (b >= :pData or :pOther = 1)",
       {"pData", "pOther"},
       "a > $1 and (b >= $1 or $2 = 1)"},
      {"x = ':notme' and \"col:x\" = :p -- :comment\n and /* :c */ y = :q",
       {"p", "q"},
       "x = ':notme' and \"col:x\" = $1 -- :comment\n and /* :c */ y = $2"},
      {"x = 'it''s :no' and d = :d::date", {"d"}, "x = 'it''s :no' and d = $1::date"},
      {"select :a,:b,:a", {"a", "b"}, "select $1,$2,$1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::vector<std::pair<std::string, Variant>> params;
    for (const std::string& name : c.names)
      params.emplace_back(name, Variant(1));
    const PgStatement statement = BindNamedParameters(c.sql, params);
    EXPECT_EQ(statement.text, c.text);
    EXPECT_EQ(statement.names, c.names);
  }
}

TEST(PgStatement, ValuesAreBoundAsTextWithTheirTypes) {
  const PgStatement statement = BindNamedParameters(
      "select :i, :n, :d, :t, :s, :e",
      {{":i", Variant(int64_t{5002})},
       {"n", Variant(1234.5)},
       {"d", Variant::FromDateTime(Day(2025, 1, 31))},
       {"t", Variant::FromDateTime(Day(2025, 1, 31) + (86399999.0 / 86400000.0))},
       {"s", Variant("O'Brien")},
       {"e", Variant()}});
  EXPECT_THAT(statement.values, ElementsAre("5002", "1234.5", "2025-01-31",
                                            "2025-01-31 23:59:59.999", "O'Brien", ""));
  // bigint, numeric, date, timestamp, untyped (the server infers it, as for a quoted literal)
  EXPECT_THAT(statement.types, ElementsAre(20u, 1700u, 1082u, 1114u, 0u, 0u));
  EXPECT_THAT(statement.nulls, ElementsAre(false, false, false, false, false, true));
  EXPECT_THAT(TraceOf(statement).params,
              ElementsAre(Pair("$1", "5002"), Pair("$2", "1234.5"), Pair("$3", "2025-01-31"),
                          Pair("$4", "2025-01-31 23:59:59.999"), Pair("$5", "O'Brien"),
                          Pair("$6", "NULL")));
  EXPECT_EQ(TraceOf(statement).sql, "select $1, $2, $3, $4, $5, $6");
}

TEST(PgStatement, MismatchedParametersAndValuesAreRefusedWithTheStatement) {
  EXPECT_THAT(
      [] {
        BindNamedParameters("select :a, :b", {{"a", Variant(1)}});
      },
      ThrowsMessage<EDatabaseError>(
          AllOf(HasSubstr("No value given for the parameter :b"), HasSubstr("SQL: select"))));
  EXPECT_THAT(
      [] {
        BindNamedParameters("select ':a'", {{"a", Variant(1)}});
      },
      ThrowsMessage<EDatabaseError>(HasSubstr("The statement has no parameter :a")));
}

TEST(PgLiterals, DatesAreTypedSoTheyCompareAsDates) {
  EXPECT_EQ(DateLiteral(Day(2025, 3, 1)), "DATE '2025-03-01'");
  EXPECT_EQ(DateTimeLiteral(Day(2025, 3, 1)), "DATE '2025-03-01'");
  EXPECT_EQ(DateTimeLiteral(Day(2025, 12, 31) + 0.5), "TIMESTAMP '2025-12-31 12:00:00.000'");
  EXPECT_EQ(TextLiteral("a'b\\c"), "'a''b\\c'");
}

TEST(PostgresConnectionString, IsToldFromAFilePath) {
  const struct {
    const char* text;
    bool postgres;
  } cases[] = {
      {"postgresql://report@db.example:5432/payroll", true},
      {"postgres:///payroll", true},
      {"host=/run/postgresql dbname=payroll", true},
      {"dbname = payroll", true},
      {"payroll.db", false},
      {"/data/folha=2025.db", false},
      {"./x=y", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPostgresConnectionString(c.text), c.postgres) << c.text;
}

TEST(PostgresConnectionString, APasswordIsRefusedWithoutRepeatingIt) {
  for (const char* conninfo : {"postgresql://report:s3cr3t-pw@localhost/payroll",
                               "host=localhost password=s3cr3t-pw dbname=payroll",
                               "postgresql://report@localhost/payroll?password=s3cr3t-pw"}) {
    SCOPED_TRACE(conninfo);
    EXPECT_THAT(
        [&] { CheckPostgresConnectionString(conninfo); },
        ThrowsMessage<Exception>(AllOf(HasSubstr("PGPASSWORD"), Not(HasSubstr("s3cr3t-pw")))));
    EXPECT_THAT([&] { OpenPostgres(conninfo); },
                ThrowsMessage<Exception>(Not(HasSubstr("s3cr3t-pw"))));
  }
  EXPECT_NO_THROW(CheckPostgresConnectionString("postgresql://report@localhost/payroll"));
  EXPECT_THAT([] { CheckPostgresConnectionString("host=localhost dbname"); },
              ThrowsMessage<Exception>(HasSubstr("Invalid PostgreSQL connection string")));
}

}  // namespace
}  // namespace nrw::pg
