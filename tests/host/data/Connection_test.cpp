// What every connection does around its database, shown on a fake database that counts the
// statements it really runs: every call traced; inside a read transaction a statement read
// to its end within the limits answers the same text and values again without running,
// until EndRead; results left early, over the limits or that raised are never reused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/RecordingQuery.h"
#include "nrw/Connection.h"
#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "support/ForwardOnlyQuery.h"

namespace nrw {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::ThrowsMessage;

using Params = std::vector<std::pair<std::string, Variant>>;
using Row = std::vector<Variant>;

// A streamed result of the given rows.
class FakeQuery final : public nrwtest::ForwardOnlyQuery {
 public:
  FakeQuery(std::vector<std::string> names, std::vector<Row> rows, int failBefore)
      : ForwardOnlyQuery(std::move(names), rows.size(), failBefore, "disk I/O error"),
        rows_(std::move(rows)) {}

 private:
  Variant CellAt(size_t row, int index) const override { return rows_[row].at(index); }

  std::vector<Row> rows_;
};

// Answers every statement with the rows set for its text, each row followed by the bound
// values, so that different values give different answers. "fail" is refused;
// FailBefore makes a statement's result raise when stepping to a row.
class FakeConnection final : public Connection {
 public:
  explicit FakeConnection(ResultReuseLimits limits = {}) : Connection(limits) {
    SetTrace([this](const StatementTrace& statement) { traced.push_back(statement); });
  }

  void SetRows(const std::string& sql, std::vector<Row> rows) { rows_[sql] = std::move(rows); }
  void FailBefore(const std::string& sql, int row) { failBefore_[sql] = row; }

  std::string DateLiteral(TDateTime) const override { return {}; }
  std::string DateTimeLiteral(TDateTime) const override { return {}; }
  std::string TextLiteral(std::string_view) const override { return {}; }

  int executions = 0;
  std::vector<StatementTrace> traced;

 protected:
  TnQueryPtr ExecuteStatement(const std::string& sql, const Params& params) override {
    ++executions;
    if (sql == "fail")
      throw EDatabaseError::Refused(EDatabaseError::Engine::Sqlite, "near \"fail\": syntax error",
                                    sql);
    std::vector<std::string> names{"id", "name"};
    for (const auto& param : params)
      names.push_back(param.first);
    std::vector<Row> rows = rows_.count(sql) ? rows_[sql] : std::vector<Row>{{1, "one"}};
    for (Row& row : rows) {
      for (const auto& param : params)
        row.push_back(param.second);
    }
    const auto fail = failBefore_.find(sql);
    return std::make_unique<FakeQuery>(std::move(names), std::move(rows),
                                       fail == failBefore_.end() ? -1 : fail->second);
  }
  void BeginReadTransaction() override {}
  void EndReadTransaction() override {}

 private:
  std::map<std::string, std::vector<Row>> rows_;
  std::map<std::string, int> failBefore_;
};

// A value with its kind, so that 1 and "1" differ.
std::string CellText(const Variant& value) {
  return std::to_string(static_cast<int>(value.kind())) + ":" + value.AsString();
}

// Every row of a result, read to its end, with its column names first.
std::vector<std::vector<std::string>> ReadAll(TnQuery& query) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> names;
  for (int i = 0; i < query.FieldCount(); ++i)
    names.push_back(query.FieldName(i));
  rows.push_back(names);
  for (; !query.Eof(); query.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < query.FieldCount(); ++i)
      row.push_back(CellText(query.AsVariant(i)));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::vector<std::string>> RunAndReadAll(Connection& connection, const std::string& sql,
                                                    const Params& params = {}) {
  TnQueryPtr query = connection.Execute(sql, params);
  return ReadAll(*query);
}

const std::vector<Row> kThreeRows{{1, "one"}, {2, Variant()}, {3, "three"}};

TEST(ConnectionReuse, SameStatementInOneReadTransactionRunsOnceAndAnswersTheSame) {
  FakeConnection connection;
  connection.SetRows("select 3", kThreeRows);
  connection.SetRows("select none", {});
  connection.BeginRead();
  const auto first = RunAndReadAll(connection, "select 3", {{":pData", Variant("2025-01-01")}});
  const auto second = RunAndReadAll(connection, "select 3", {{"pData", Variant("2025-01-01")}});
  EXPECT_EQ(connection.executions, 1);
  EXPECT_EQ(second, first);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_THAT(first[0], ElementsAre("id", "name", ":pData"));
  EXPECT_THAT(first[2], ElementsAre("1:2", "0:", "3:2025-01-01"));

  // An empty result read to its end is an answer too.
  EXPECT_EQ(RunAndReadAll(connection, "select none").size(), 1u);
  EXPECT_EQ(RunAndReadAll(connection, "select none").size(), 1u);
  EXPECT_EQ(connection.executions, 2);

  // Every call is traced, however it was answered.
  ASSERT_EQ(connection.traced.size(), 4u);
  for (int i : {0, 1}) {
    EXPECT_EQ(connection.traced[i].sql, "select 3");
    EXPECT_THAT(connection.traced[i].params, ElementsAre(Pair("pData", "2025-01-01")));
  }
  EXPECT_EQ(connection.traced[3].sql, "select none");
}

TEST(ConnectionReuse, DifferentTextOrBoundValuesRunAgain) {
  struct Case {
    const char* what;
    std::string sql;
    Params params;
  };
  const std::string base = "select x";
  const std::vector<Case> cases{
      {"other text", "select x ", {{"a", Variant(1)}}},
      {"other value", base, {{"a", Variant(2)}}},
      {"other name", base, {{"b", Variant(1)}}},
      {"a number instead of a whole number", base, {{"a", Variant(1.0)}}},
      {"a text instead of a whole number", base, {{"a", Variant("1")}}},
      {"a date-time instead of a whole number", base, {{"a", Variant::FromDateTime(1.0)}}},
      {"no value instead of a whole number", base, {{"a", Variant()}}},
      {"one more value", base, {{"a", Variant(1)}, {"c", Variant(1)}}},
      {"no values", base, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeConnection connection;
    connection.BeginRead();
    const auto first = RunAndReadAll(connection, base, {{"a", Variant(1)}});
    const auto second = RunAndReadAll(connection, c.sql, c.params);
    EXPECT_EQ(connection.executions, 2);
    if (!c.params.empty()) {
      EXPECT_EQ(second[1][2], CellText(c.params[0].second)) << "answered for its own values";
    }
    // And the first answer is still kept for its own statement.
    RunAndReadAll(connection, base, {{"a", Variant(1)}});
    EXPECT_EQ(connection.executions, 2);
  }
}

TEST(ConnectionReuse, NothingIsKeptOutsideAReadTransactionNorAcrossOne) {
  FakeConnection connection;
  RunAndReadAll(connection, "select 1");
  RunAndReadAll(connection, "select 1");
  EXPECT_EQ(connection.executions, 2) << "outside a read transaction";

  connection.BeginRead();
  RunAndReadAll(connection, "select 1");
  connection.EndRead();
  RunAndReadAll(connection, "select 1");
  EXPECT_EQ(connection.executions, 4) << "after EndRead";
  connection.BeginRead();
  RunAndReadAll(connection, "select 1");
  EXPECT_EQ(connection.executions, 5) << "in the next read transaction";

  // A result read across EndRead is not kept for the next transaction either.
  TnQueryPtr open = connection.Execute("select 2", {});
  connection.EndRead();
  connection.BeginRead();
  ReadAll(*open);
  RunAndReadAll(connection, "select 2");
  EXPECT_EQ(connection.executions, 7);
}

TEST(ConnectionReuse, ReplayOutlivesItsTransactionAndItsConnection) {
  TnQueryPtr replay;
  std::vector<std::vector<std::string>> first;
  {
    FakeConnection connection;
    connection.SetRows("select 3", kThreeRows);
    connection.BeginRead();
    first = RunAndReadAll(connection, "select 3");
    replay = connection.Execute("select 3", {});
    EXPECT_EQ(connection.executions, 1);
    connection.EndRead();
  }
  EXPECT_EQ(ReadAll(*replay), first);
}

TEST(ConnectionReuse, ResultNotReadToItsEndIsNotReused) {
  FakeConnection connection;
  connection.SetRows("select 3", kThreeRows);
  connection.BeginRead();
  {
    TnQueryPtr partly = connection.Execute("select 3", {});
    partly->Next();
    EXPECT_EQ(partly->AsInteger(0), 2);
  }
  // Still being read when asked again: its answer is not complete yet.
  TnQueryPtr open = connection.Execute("select 3", {});
  const auto second = RunAndReadAll(connection, "select 3");
  EXPECT_EQ(connection.executions, 3);
  EXPECT_EQ(second.size(), 4u);
  // The one read to its end now answers.
  RunAndReadAll(connection, "select 3");
  EXPECT_EQ(connection.executions, 3);
}

TEST(ConnectionReuse, ResultOverTheLimitsIsNotReused) {
  struct Case {
    const char* what;
    ResultReuseLimits limits;
    bool reused;
  };
  // Three rows of two cells, their names and short texts: a few bytes over the cells.
  constexpr size_t kCells = 6 * sizeof(Variant);
  constexpr size_t kOneResult = kCells + 100;
  const std::vector<Case> cases{
      {"within the limits", {3, kOneResult, kOneResult}, true},
      {"one row too many", {2, kOneResult, kOneResult}, false},
      {"too many bytes", {3, kCells, kOneResult}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeConnection connection(c.limits);
    connection.SetRows("select 3", kThreeRows);
    connection.BeginRead();
    const auto first = RunAndReadAll(connection, "select 3");
    EXPECT_EQ(RunAndReadAll(connection, "select 3"), first);
    EXPECT_EQ(connection.executions, c.reused ? 1 : 2);
  }

  // Within its own limit but not within what all kept results may take together: the
  // older result makes room for the newer.
  FakeConnection connection({3, kOneResult, kOneResult + kCells / 2});
  connection.SetRows("select 3", kThreeRows);
  connection.SetRows("select three", kThreeRows);
  connection.BeginRead();
  RunAndReadAll(connection, "select 3");
  RunAndReadAll(connection, "select three");
  RunAndReadAll(connection, "select three");
  EXPECT_EQ(connection.executions, 2) << "the newer result is kept";
  RunAndReadAll(connection, "select 3");
  EXPECT_EQ(connection.executions, 3) << "the older result was dropped";
  RunAndReadAll(connection, "select 3");
  EXPECT_EQ(connection.executions, 3);
}

TEST(ConnectionReuse, RecordingIsReleasedAsSoonAsItGoesOverTheLimits) {
  struct Case {
    const char* what;
    ResultReuseLimits limits;
    int rowsRecorded;  // rows after which the recording stops
  };
  const std::vector<Case> cases{
      {"rows", {2, 1000, 1000}, 2},
      {"bytes", {10, 2 * sizeof(Variant) + 20, 1000}, 1},  // row 1 and the names fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto keeper = std::make_shared<ReusedResults>(c.limits);
    RecordingQuery recording(
        std::make_unique<FakeQuery>(std::vector<std::string>{"id", "name"}, kThreeRows, -1), keeper,
        MakeStatementKey("select 3", {}));
    for (int row = 0; row < c.rowsRecorded; ++row) {
      EXPECT_TRUE(recording.Recording()) << "at row " << row;
      recording.Next();
    }
    EXPECT_FALSE(recording.Recording());
    EXPECT_FALSE(recording.Eof()) << "given up before the end of the result";
    EXPECT_EQ(recording.AsInteger(0), c.rowsRecorded + 1) << "the reader goes on unaffected";
    while (!recording.Eof())
      recording.Next();
    EXPECT_EQ(keeper->Find(MakeStatementKey("select 3", {})), nullptr);
  }
}

TEST(ConnectionReuse, StatementThatRaisedIsNotReused) {
  FakeConnection connection;
  connection.SetRows("select 3", kThreeRows);
  connection.FailBefore("select 3", 2);
  connection.BeginRead();
  for (int i = 0; i < 2; ++i) {
    EXPECT_THROW(connection.Execute("fail", {}), EDatabaseError);
    TnQueryPtr query = connection.Execute("select 3", {});
    query->Next();
    EXPECT_THAT([&] { query->Next(); }, ThrowsMessage<EDatabaseError>(HasSubstr("disk I/O")));
    EXPECT_TRUE(query->Eof());
    query->Next();
  }
  EXPECT_EQ(connection.executions, 4);
  EXPECT_EQ(connection.traced.size(), 4u) << "a refused statement is traced too";
}

TEST(ConnectionReuse, ReplayWalksLikeTheStreamedResult) {
  FakeConnection connection;
  connection.SetRows("select 3", kThreeRows);
  connection.BeginRead();
  RunAndReadAll(connection, "select 3");
  TnQueryPtr replay = connection.Execute("select 3", {});
  ASSERT_EQ(connection.executions, 1);

  EXPECT_NO_THROW(replay->First()) << "before the first Next";
  EXPECT_EQ(replay->FieldIndex("NAME"), 1);
  EXPECT_FALSE(replay->IsNull(replay->FieldIndex("name")));
  EXPECT_THROW(replay->Locate({Variant(2)}), Exception) << "search needs CDS, as streamed";
  replay->Next();
  EXPECT_TRUE(replay->IsNull(1));
  EXPECT_EQ(replay->AsString(1), "");
  EXPECT_THROW(replay->First(), Exception) << "a streamed result cannot go back";

  // CDS buffers from the current row, as it does a streamed result.
  TnQuery& cds = CDS(replay);
  EXPECT_EQ(cds.AsInteger(0), 2);
  ASSERT_TRUE(cds.Locate({Variant(3)}));
  EXPECT_EQ(cds.AsString(1), "three");
  EXPECT_FALSE(cds.Locate({Variant(1)})) << "row 1 was behind the current row";
  cds.First();
  EXPECT_EQ(cds.AsInteger(0), 2);
  cds.Next();
  cds.Next();
  EXPECT_TRUE(cds.Eof());
  EXPECT_THROW(cds.AsInteger(0), Exception);
  EXPECT_THROW(cds.AsInteger(5), Exception);
}

}  // namespace
}  // namespace nrw
