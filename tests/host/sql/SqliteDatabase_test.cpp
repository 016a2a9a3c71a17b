// The SQLite layer every writer and reader of the tree shares: one error form for scripts,
// statements and closing, whoever calls it.
#include "sql/SqliteDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "nrw/Exception.h"

namespace nrw::sqlite {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

// Each call gives a separate, empty in-memory database, since SQLite gives each connection to
// ":memory:" its own. The tests therefore share no tables and may run in any order.
DatabaseHandle MemoryDatabase() {
  return OpenDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
}

TEST(SqliteDatabase, FailuresCarrySqlitesMessageAndTheStatement) {
  DatabaseHandle db = MemoryDatabase();
  // The row with key 1 must already be there, so that the first case, inserting 1 again, breaks
  // the primary key.
  ExecuteScript(db.get(), "create table t (a integer primary key); insert into t values (1);");
  const struct {
    const char* sql;
    const char* message;
  } cases[] = {
      {"insert into t values (1)", "UNIQUE constraint failed: t.a"},
      {"select * from missing", "no such table: missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // The whole text is compared, so for the first case it must be exactly "SQLite: UNIQUE
    // constraint failed: t.a", a line break, then "SQL: insert into t values (1)".
    const std::string expected = std::string("SQLite: ") + c.message + "\nSQL: " + c.sql;
    EXPECT_THAT([&] { ExecuteScript(db.get(), c.sql); },
                ThrowsMessage<EDatabaseError>(testing::Eq(expected)));
  }
  EXPECT_THAT([&] { PrepareStatement(db.get(), "selec 1"); },
              ThrowsMessage<EDatabaseError>(StartsWith("SQLite: near \"selec\": syntax error")));
}

TEST(SqliteDatabase, PreparesTheFirstStatementAndHandsBackTheRest) {
  DatabaseHandle db = MemoryDatabase();
  std::string_view tail;
  // The tail begins right after the first semicolon, so the blank before the second select stays
  // in it.
  const StatementHandle first = PrepareStatement(db.get(), "select 1; select 2", 0, &tail);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tail, " select 2");
  // Text holding only blanks and a comment compiles to no statement. That gives a null handle and
  // not an error, so callers must check for null before stepping.
  EXPECT_EQ(PrepareStatement(db.get(), "  -- nothing\n"), nullptr);
}

TEST(SqliteDatabase, CloseReportsWhatTheDeleterCannot) {
  DatabaseHandle db = MemoryDatabase();
  {
    // An unfinished statement keeps SQLite from closing the connection. The inner block finalizes
    // it on leaving, which is what lets the second close succeed.
    const StatementHandle open = PrepareStatement(db.get(), "select 1");
    EXPECT_THAT([&] { CloseDatabase(db); },
                ThrowsMessage<EDatabaseError>(HasSubstr("unfinalized statements")));
  }
  ASSERT_NE(db, nullptr);  // still owned after the failed close
  CloseDatabase(db);
  EXPECT_EQ(db, nullptr);
}

TEST(SqliteDatabase, OpenFailureNamesTheFile) {
  // Read-only mode never creates a file, and here the folder is missing as well, so opening has to
  // fail.
  EXPECT_THAT([] { OpenDatabase("/nonexistent-folder/x.db", SQLITE_OPEN_READONLY); },
              ThrowsMessage<Exception>(
                  StartsWith("Cannot open the database file '/nonexistent-folder/x.db': ")));
}

}  // namespace
}  // namespace nrw::sqlite
