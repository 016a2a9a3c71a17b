// Rows in binary COPY read back by a PostgreSQL server (scripts/with-postgres.sh puts its URI
// in NRW_TEST_PG; without it those tests are skipped): integers at the ends of int4, texts
// with the characters COPY's text format escapes, dates on both sides of 2000-01-01, money
// of every digit-group shape, NULLs. Values that do not fit their column are refused before
// anything is sent.
#include "payroll/BinaryCopy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "nrw/Exception.h"
#include "payroll/LoadSession.h"

namespace nrwtest {
namespace {

using payroll::BinaryCopy;
using payroll::CopyType;
using payroll::SqlValue;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// Checks the binary COPY encoder from both sides: what a server reads back and what is refused
// before sending. A Case holds one row of four columns and the text expected for it. The rows go
// into a BinaryCopy with Add, Take hands over the buffer, LoadSession::Copy sends it, and a query
// reads the table again. The tests of refusals and of type numbers need no server.
struct Case {
  SqlValue integer, text, date, money;
  const char* expected;  // the row as the server prints it, '|' between values
};

TEST(PgBinaryCopyTest, TheServerReadsBackEveryValueAsWritten) {
  const char* uri = std::getenv("NRW_TEST_PG");
  if (!uri || !*uri)
    GTEST_SKIP() << "NRW_TEST_PG is not set (run through scripts/with-postgres.sh)";
  const SqlValue null(std::nullopt);
  // Money is given in hundredths, so 123450 is 1234.50. PostgreSQL keeps a numeric in groups of
  // four decimal digits, which is why the amounts lie around 9999.99 and 10000.00: 10000.01 needs
  // the groups 1, 0000 and 0100, with an empty one in the middle. The plain 42 is a whole amount
  // and reads back as 42.00. A NULL reads back as an empty text.
  const Case kCases[] = {
      {0, "", "2000-01-01", SqlValue::Hundredths(0), "0||2000-01-01|0.00"},
      {-1, "Ação", "1999-12-31", SqlValue::Hundredths(1), "-1|Ação|1999-12-31|0.01"},
      {2147483647, "tab\there", "1950-01-01", SqlValue::Hundredths(-1),
       "2147483647|tab\there|1950-01-01|-0.01"},
      {-2147483647 - 1, "back\\slash", "2100-12-31", SqlValue::Hundredths(5),
       "-2147483648|back\\slash|2100-12-31|0.05"},
      {7, "line\nbreak", "2024-02-29", SqlValue::Hundredths(123450),
       "7|line\nbreak|2024-02-29|1234.50"},
      {8, "x", "2025-12-31", SqlValue::Hundredths(999999), "8|x|2025-12-31|9999.99"},
      {9, "x", "2025-01-31", SqlValue::Hundredths(1000000), "9|x|2025-01-31|10000.00"},
      {10, "x", "2025-01-31", SqlValue::Hundredths(1000001), "10|x|2025-01-31|10000.01"},
      {11, "x", "2025-01-31", SqlValue::Hundredths(10000000000), "11|x|2025-01-31|100000000.00"},
      {12, "x", "2025-01-31", SqlValue::Hundredths(1234567890123),
       "12|x|2025-01-31|12345678901.23"},
      {13, "x", "2025-01-31", SqlValue::Hundredths(-9999999999999),
       "13|x|2025-01-31|-99999999999.99"},
      {14, "x", "2025-01-31", SqlValue::Hundredths(100000005), "14|x|2025-01-31|1000000.05"},
      {15, "x", "2025-01-31", 42, "15|x|2025-01-31|42.00"},
      {16, null, null, null, "16|||"},
  };

  payroll::LoadStop stop;
  // Declared after `stop`, which it is given, and so destroyed before it.
  payroll::LoadSession session(uri, stop);
  // The process number keeps test runs at the same time on one server from using each other's
  // table.
  const std::string table = "nrw_copy_test_" + std::to_string(getpid());
  session.Exec("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table +
               " (i INTEGER, s VARCHAR(20), d DATE, m NUMERIC(15,2))");
  // Binary COPY carries no column names: the types must stand in the order of the table's columns.
  BinaryCopy copy({CopyType::kInteger, CopyType::kText, CopyType::kDate, CopyType::kNumeric});
  for (const Case& c : kCases)
    copy.Add({{c.integer, c.text, c.date, c.money}});
  EXPECT_EQ(copy.RowCount(), std::size(kCases));
  session.Copy("COPY " + table + " FROM STDIN (FORMAT binary)", copy.Take());
  // Taking the buffer also resets the count, so the same object can go on with another batch.
  EXPECT_EQ(copy.RowCount(), 0u) << "Take starts a new buffer";

  const auto rows = session.Query("SELECT i, s, d, m FROM " + table);
  // Dropped before the comparison, so that a difference in the values does not leave the table on
  // the server.
  session.Exec("DROP TABLE " + table);
  std::vector<std::string> expected, read;
  for (const Case& c : kCases)
    expected.emplace_back(c.expected);
  for (const auto& row : rows)
    read.push_back(row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3]);
  // The query has no ORDER BY, so the server may return the rows in any order; both lists are
  // sorted to compare them as sets.
  std::sort(expected.begin(), expected.end());
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, expected);
}

TEST(PgBinaryCopyTest, RefusesAValueThatDoesNotFitItsColumn) {
  struct Refused {
    CopyType type;
    SqlValue value;
  };
  // The first value is one above the largest int4. The others have the wrong kind for their
  // column, a date that does not exist or is not written YYYY-MM-DD, or an amount too large for
  // the column.
  const Refused kRefused[] = {
      {CopyType::kInteger, int64_t{2147483648}},
      {CopyType::kInteger, "12"},
      {CopyType::kDate, "2024-02-30"},
      {CopyType::kDate, "2024-1-01"},
      {CopyType::kDate, "01/02/2024"},
      {CopyType::kDate, 20240101},
      {CopyType::kText, 12},
      {CopyType::kNumeric, "1.00"},
      {CopyType::kNumeric, SqlValue::Real(1e300)},
  };
  for (const Refused& refused : kRefused) {
    // A copy with a single column, so the refusal can come from no other value.
    BinaryCopy copy({refused.type});
    EXPECT_THAT([&] { copy.Add({{refused.value}}); },
                ThrowsMessage<nrw::Exception>(HasSubstr("does not fit")));
  }
  // Two columns and one value: a short row is refused too, with a message of its own.
  BinaryCopy copy({CopyType::kInteger, CopyType::kInteger});
  EXPECT_THAT([&] { copy.Add({{SqlValue(1)}}); },
              ThrowsMessage<nrw::Exception>(HasSubstr("number of values")));
}

// The second argument is the column's name, which the refusals below must repeat so that the
// changed column can be found. Both 1043 and 25 lead to the text type.
TEST(PgBinaryCopyTest, ColumnTypesComeFromTheServersTypeOids) {
  EXPECT_EQ(payroll::CopyTypeOfOid(23, "a"), CopyType::kInteger);
  EXPECT_EQ(payroll::CopyTypeOfOid(1043, "a"), CopyType::kText);
  EXPECT_EQ(payroll::CopyTypeOfOid(25, "a"), CopyType::kText);
  EXPECT_EQ(payroll::CopyTypeOfOid(1082, "a"), CopyType::kDate);
  EXPECT_EQ(payroll::CopyTypeOfOid(1700, "a"), CopyType::kNumeric);
  // int8 and timestamp are not what the demo tables hold: a changed schema is caught here.
  EXPECT_THAT([] { payroll::CopyTypeOfOid(20, "T.big"); },
              ThrowsMessage<nrw::Exception>(HasSubstr("T.big")));
  EXPECT_THAT([] { payroll::CopyTypeOfOid(1114, "T.moment"); },
              ThrowsMessage<nrw::Exception>(HasSubstr("T.moment")));
}

}  // namespace
}  // namespace nrwtest
