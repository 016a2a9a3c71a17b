// Streaming SQLite results: values read in each kind, NULL as 0 / "" / date 0, columns found
// by name ignoring case, strict conversions naming the column, and a result that is stepped,
// never loaded whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "support/FixtureDatabase.h"

namespace nrw {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

class SqliteQueryTest : public ::testing::Test {
 protected:
  // Row 1 holds one value of each kind and row 2 holds null everywhere but in its id. The column
  // `other` has no declared type, so SQLite applies no numeric conversion to its text.
  void SetUp() override {
    fixture_.Exec(
        "create table t (id integer, amount numeric(15,2), name varchar(20), day date, "
        "stamp date, other);"
        "insert into t values (1, 1234.56, 'Ana', '2024-03-15', '2024-03-31 23:59:59.999', "
        "'abc');"
        "insert into t values (2, null, null, null, null, null);");
    connection_ = &fixture_.Open();
  }

  // The aliases Amount and NAME differ in case from the table's own columns, so the tests can tell
  // which spelling a result reports. Ordering by id makes row 1 the first current row; the result
  // stands on it without a call to Next.
  TnQueryPtr Rows() {
    return connection_->Execute(
        "select id, amount as Amount, name as NAME, day, stamp, other from t order by id", {});
  }

  nrwtest::FixtureDatabase fixture_{false};
  Connection* connection_ = nullptr;
};

TEST_F(SqliteQueryTest, ReadsEachKind) {
  TnQueryPtr q = Rows();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->FieldCount(), 6);
  // One column may be read as several kinds: the conversion belongs to the accessor called, not to
  // the column. The stored integer 1 comes back as 1, "1" and 1.0.
  EXPECT_EQ(q->AsInteger(0), 1);
  EXPECT_EQ(q->AsString(0), "1");
  EXPECT_DOUBLE_EQ(q->AsFloat(0), 1.0);
  EXPECT_DOUBLE_EQ(q->AsFloat(1), 1234.56);
  EXPECT_EQ(q->AsString(1), "1234.56");
  // 1234.56 becomes 1235, not the 1234 that cutting off the fraction would give.
  EXPECT_EQ(q->AsInteger(1), 1235) << "a number read as a whole number is rounded";
  EXPECT_EQ(q->AsString(2), "Ana");
  EXPECT_EQ(q->AsDateTime(3), EncodeDate(2024, 3, 15));
  EXPECT_EQ(q->AsDateTime(4), EncodeDateTime(2024, 3, 31, 23, 59, 59, 999));
  EXPECT_EQ(q->AsVariant(0).kind(), Variant::Kind::Integer);
  EXPECT_EQ(q->AsVariant(1).kind(), Variant::Kind::Number);
  EXPECT_EQ(q->AsVariant(2).AsString(), "Ana");
  EXPECT_FALSE(q->IsNull(2));
}

TEST_F(SqliteQueryTest, NullReadsAsZeroEmptyTextAndTheDateZero) {
  TnQueryPtr q = Rows();
  q->Next();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->AsInteger(0), 2);
  // Column 0 is left out because the id of row 2 is not null. Zero and empty text alone do not
  // prove a null, so IsNull is checked beside them.
  for (int i = 1; i < 6; ++i) {
    SCOPED_TRACE(q->FieldName(i));
    EXPECT_TRUE(q->IsNull(i));
    EXPECT_EQ(q->AsInteger(i), 0);
    EXPECT_EQ(q->AsFloat(i), 0.0);
    EXPECT_EQ(q->AsString(i), "");
    EXPECT_EQ(q->AsDateTime(i), 0.0);
    EXPECT_TRUE(q->AsVariant(i).IsEmpty());
  }
  q->Next();
  EXPECT_TRUE(q->Eof());
  EXPECT_THROW(q->AsInteger(0), Exception) << "no row is current at the end";
}

// FindField answers -1 for an unknown name, while FieldIndex throws and names it. The lookup for
// "amoun" shows that a name must match in full, not just at its start.
TEST_F(SqliteQueryTest, FindsColumnsIgnoringCase) {
  TnQueryPtr q = Rows();
  EXPECT_EQ(q->FieldName(1), "Amount");
  EXPECT_EQ(q->FindField("ID"), 0);
  EXPECT_EQ(q->FindField("amount"), 1);
  EXPECT_EQ(q->FieldIndex("Name"), 2);
  EXPECT_EQ(q->FieldIndex("DAY"), 3);
  EXPECT_EQ(q->FindField("Valor"), -1);
  EXPECT_EQ(q->FindField("amoun"), -1);
  EXPECT_THAT([&] { q->FieldIndex("Valor"); }, ThrowsMessage<Exception>(HasSubstr("Valor")));
  // The six columns have the indexes 0 to 5, so 6 and -1 are the nearest invalid ones on either
  // side.
  EXPECT_THROW(q->AsInteger(6), Exception);
  EXPECT_THROW(q->AsInteger(-1), Exception);
}

TEST_F(SqliteQueryTest, TextThatIsNotOfTheKindReadFailsNamingTheColumn) {
  TnQueryPtr q = Rows();
  EXPECT_THAT([&] { q->AsDateTime(5); },
              ThrowsMessage<EConvertError>(AllOf(HasSubstr("other"), HasSubstr("abc"))));
  // The error carries the column's name as the select spells it, NAME, and not the table's own
  // `name`.
  EXPECT_THAT([&] { q->AsDateTime(2); }, ThrowsMessage<EConvertError>(HasSubstr("NAME")));
  EXPECT_THAT([&] { q->AsInteger(5); }, ThrowsMessage<EConvertError>(HasSubstr("other")));
  EXPECT_THAT([&] { q->AsFloat(5); }, ThrowsMessage<EConvertError>(HasSubstr("other")));
  EXPECT_THROW(q->AsDateTime(1), EConvertError) << "a number is not a date of this database";
}

// Only text that is a number from end to end converts: the leading blank in ' 42' is refused.
// '2.5' fails as an integer, although the stored number 1234.56 is rounded when read that way, and
// empty text fails where NULL would read as 0.
TEST_F(SqliteQueryTest, NumericTextReadsStrictly) {
  TnQueryPtr q = connection_->Execute("select '42', ' 42', '2.5', '', 'x2'", {});
  EXPECT_EQ(q->AsInteger(0), 42);
  EXPECT_DOUBLE_EQ(q->AsFloat(2), 2.5);
  EXPECT_THROW(q->AsInteger(1), EConvertError);
  EXPECT_THROW(q->AsInteger(2), EConvertError);
  EXPECT_THROW(q->AsInteger(3), EConvertError);
  EXPECT_THROW(q->AsFloat(4), EConvertError);
}

TEST_F(SqliteQueryTest, FirstOnlyBeforeTheFirstNext) {
  TnQueryPtr q = Rows();
  // While the first row is current First changes nothing. After a Next it throws, because a result
  // that is only stepped forward cannot go back to a row it has left.
  EXPECT_NO_THROW(q->First());
  EXPECT_EQ(q->AsInteger(0), 1);
  q->Next();
  EXPECT_THROW(q->First(), Exception);
}

TEST_F(SqliteQueryTest, EmptyResultIsAtItsEndAtOnce) {
  TnQueryPtr q = connection_->Execute("select id from t where id > 99", {});
  EXPECT_TRUE(q->Eof());
  // The columns are known even when no row comes back, so callers can read the names before
  // checking Eof. Next at the end is harmless and leaves Eof set.
  EXPECT_EQ(q->FieldCount(), 1);
  EXPECT_EQ(q->FieldName(0), "id");
  EXPECT_NO_THROW(q->Next());
  EXPECT_TRUE(q->Eof());
}

TEST_F(SqliteQueryTest, RowsStreamWithoutTheWholeResultBeingRead) {
  // An endless result: only a result that is stepped row by row can return at all.
  TnQueryPtr q = connection_->Execute(
      "with recursive n(x) as (select 1 union all select x + 1 from n) select x from n", {});
  // The sum of 1 to 100000 is 5000050000, which does not fit in 32 bits, hence the 64-bit total
  // and the 64-bit product in the expected value.
  int64_t sum = 0;
  for (int i = 0; i < 100000; ++i, q->Next())
    sum += q->AsInteger(0);
  EXPECT_EQ(sum, int64_t{100000} * 100001 / 2);
}

TEST_F(SqliteQueryTest, ResultOutlivingItsConnectionStaysReadable) {
  TnQueryPtr q = Rows();
  std::unique_ptr<Connection> other = OpenSqlite(fixture_.Path());
  TnQueryPtr fromOther = other->Execute("select id from t order by id", {});
  // The connection object goes away while its result stands on row 1. The Next that follows must
  // still step to row 2, so the result cannot depend on the Connection object being alive.
  other.reset();
  EXPECT_EQ(fromOther->AsInteger(0), 1);
  fromOther->Next();
  EXPECT_EQ(fromOther->AsInteger(0), 2);
}

}  // namespace
}  // namespace nrw
