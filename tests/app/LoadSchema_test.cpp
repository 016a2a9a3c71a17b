// The payroll schema as the PostgreSQL loader reads it: columns without their keys, keys
// from inline REFERENCES and from table clauses, indexes on their tables, statements that
// name the load's own tables, and a swap that renames everything the load created.
// Statements outside the schema's small form are refused instead of half understood.
#include "payroll/LoadSchema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "nrw/Exception.h"
#include "payroll/Schema.h"

namespace nrwtest {
namespace {

using payroll::LoadTable;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// Holds the awkward spots on purpose: a semicolon inside a comment, a comma inside NUMERIC(15,2),
// a key declared inline and one declared as a clause over two lines, and a reference to a table,
// Other, that the schema does not create.
constexpr char kSmallSchema[] = R"(
-- a comment; with a semicolon
CREATE TABLE Parent (
  Code   INTEGER     NOT NULL,
  Amount NUMERIC(15,2) NOT NULL,
  PRIMARY KEY (Code)
);
CREATE TABLE Child (
  Code       INTEGER NOT NULL REFERENCES Parent (Code),
  Line       INTEGER NOT NULL,
  Day        DATE,
  PRIMARY KEY (Code, Line),
  FOREIGN KEY (Code, Line)
    REFERENCES Other (Code, Line)
);
CREATE INDEX Child_Day ON Child
  (Day, Code);
)";

std::vector<LoadTable> Small() {
  return payroll::LoadTables(payroll::SplitSchema(kSmallSchema));
}

TEST(LoadSchemaTest, ReadsColumnsKeysAndIndexesOfEachTable) {
  const std::vector<LoadTable> tables = Small();
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].name, "Parent");
  // Runs of blanks shrink to one, and the comma in NUMERIC(15,2) does not split the column in two.
  EXPECT_THAT(tables[0].columnDefinitions,
              ElementsAre("Code INTEGER NOT NULL", "Amount NUMERIC(15,2) NOT NULL"));
  EXPECT_EQ(tables[0].primaryKey, "Code");
  EXPECT_TRUE(tables[0].foreignKeys.empty());

  const LoadTable& child = tables[1];
  EXPECT_THAT(child.columnNames, ElementsAre("Code", "Line", "Day"));
  // The inline REFERENCES is gone from Code's definition; it comes back below as the first foreign
  // key.
  EXPECT_THAT(child.columnDefinitions,
              ElementsAre("Code INTEGER NOT NULL", "Line INTEGER NOT NULL", "Day DATE"));
  EXPECT_EQ(child.primaryKey, "Code, Line");
  // Inline keys and table clauses end up in one list, here in the order in which they are written.
  ASSERT_EQ(child.foreignKeys.size(), 2u);
  EXPECT_EQ(child.foreignKeys[0].columns, "Code");
  EXPECT_EQ(child.foreignKeys[0].referencedTable, "Parent");
  EXPECT_EQ(child.foreignKeys[0].referencedColumns, "Code");
  EXPECT_EQ(child.foreignKeys[1].columns, "Code, Line");
  EXPECT_EQ(child.foreignKeys[1].referencedTable, "Other");
  ASSERT_EQ(child.indexes.size(), 1u);
  EXPECT_EQ(child.indexes[0].name, "Child_Day");
  EXPECT_EQ(child.indexes[0].columns, "Day, Code");
}

TEST(LoadSchemaTest, StatementsBuildTheLoadsOwnTablesAndPointKeysAtThem) {
  // A copy, since the vector that Small() returns is gone at the end of this statement.
  const LoadTable child = Small()[1];
  EXPECT_EQ(payroll::CreateLoadTable(child),
            "CREATE TABLE nrw_load_Child (Code INTEGER NOT NULL, Line INTEGER NOT NULL, Day DATE)");
  // The primary key starts out as a plain unique index, listed before the others. Its name uses
  // the table name in lower case, while Child_Day keeps its spelling.
  EXPECT_THAT(payroll::BuildIndexes(child),
              ElementsAre("CREATE UNIQUE INDEX nrw_load_child_pkey ON nrw_load_Child (Code, Line)",
                          "CREATE INDEX nrw_load_Child_Day ON nrw_load_Child (Day, Code)"));
  // USING INDEX turns the unique index built above into the primary key, so PostgreSQL does not
  // build a second one. The index name must therefore be the same in both statements.
  EXPECT_EQ(payroll::DeclarePrimaryKey(child),
            "ALTER TABLE nrw_load_Child ADD CONSTRAINT nrw_load_child_pkey PRIMARY KEY USING "
            "INDEX nrw_load_child_pkey");
  // The keys reference the loaded tables, never the old ones being replaced.
  EXPECT_THAT(payroll::DeclareForeignKeys(child),
              ElementsAre(HasSubstr("REFERENCES nrw_load_Parent (Code) NOT VALID"),
                          HasSubstr("REFERENCES nrw_load_Other (Code, Line) NOT VALID")));
  // A NOT VALID key is declared without checking the rows already there; VALIDATE checks them
  // afterwards. The constraint names here have to be the ones DeclareForeignKeys gave.
  EXPECT_THAT(payroll::CheckForeignKeys(child),
              ElementsAre("ALTER TABLE nrw_load_Child VALIDATE CONSTRAINT "
                          "nrw_load_child_parent_fkey",
                          "ALTER TABLE nrw_load_Child VALIDATE CONSTRAINT "
                          "nrw_load_child_other_fkey"));
  // Without a key there is nothing to declare: the statement is an empty string, and the unique
  // index is missing from the list as well.
  LoadTable withoutKey = child;
  withoutKey.primaryKey.clear();
  EXPECT_EQ(payroll::DeclarePrimaryKey(withoutKey), "");
  EXPECT_THAT(payroll::BuildIndexes(withoutKey),
              ElementsAre("CREATE INDEX nrw_load_Child_Day ON nrw_load_Child (Day, Code)"));
}

// Every name the load gives a table, key or index, in the statements that create them.
std::set<std::string> LoadNamesCreated(const std::vector<LoadTable>& tables) {
  std::vector<std::string> statements;
  for (const LoadTable& table : tables) {
    statements.push_back(payroll::CreateLoadTable(table));
    for (const std::string& s : payroll::BuildIndexes(table))
      statements.push_back(s);
    statements.push_back(payroll::DeclarePrimaryKey(table));
    // Cut before REFERENCES, each statement keeps the name of its own constraint but not the table
    // it points to.
    for (const std::string& s : payroll::DeclareForeignKeys(table))
      statements.push_back(s.substr(0, s.find(" REFERENCES ")));
  }
  // Takes the name that follows TABLE, INDEX or CONSTRAINT. The primary key's name turns up
  // several times, in its index and in its constraint; the set keeps it once.
  static const std::regex kCreated(R"((?:TABLE|INDEX|CONSTRAINT) (nrw_load_\w+))");
  std::set<std::string> names;
  for (const std::string& statement : statements) {
    for (std::sregex_iterator it(statement.begin(), statement.end(), kCreated), end; it != end;
         ++it)
      names.insert((*it)[1]);
  }
  return names;
}

TEST(LoadSchemaTest, TheSwapDropsOnlyThePayrollTablesAndRenamesAllTheLoadCreated) {
  // The small schema gives a case that can be followed by hand, the payroll schema the real one.
  // Both must pass the same checks.
  for (const std::vector<LoadTable>& tables :
       {Small(), payroll::LoadTables(payroll::SplitSchema(payroll::SqliteSchemaDdl()))}) {
    const std::vector<std::string> swap = payroll::SwapInLoadTables(tables);
    ASSERT_FALSE(swap.empty());
    std::string dropped = "DROP TABLE IF EXISTS ";
    // Comparing addresses finds the first table, which gets no comma before it. The small schema
    // gives "DROP TABLE IF EXISTS Parent, Child".
    for (const LoadTable& table : tables)
      dropped += (&table == &tables.front() ? "" : ", ") + table.name;
    EXPECT_EQ(swap.front(), dropped);

    // Two forms are allowed: a renamed table or index fills groups 1 and 2, a renamed constraint
    // groups 3 and 4.
    static const std::regex kRenamed(
        R"(^ALTER (?:TABLE|INDEX) (\w+) RENAME TO (\w+)$|^ALTER TABLE \w+ RENAME CONSTRAINT (\w+) TO (\w+)$)");
    std::set<std::string> renamed;
    // Starts at 1 because statement 0 is the DROP checked above. It has to come first: the old
    // tables hold the names that the loaded ones are about to take.
    for (size_t i = 1; i < swap.size(); ++i) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(swap[i], match, kRenamed)) << swap[i];
      const std::string from = match[1].matched ? match[1] : match[3];
      const std::string to = match[1].matched ? match[2] : match[4];
      // The new name must be the one the load name was made from, so LoadName applied to it gives
      // the old name back.
      EXPECT_EQ(from, payroll::LoadName(to)) << swap[i];
      // PostgreSQL renames a primary key's index together with its constraint, so a second rename
      // of that name would fail.
      EXPECT_TRUE(renamed.insert(from).second) << "renamed twice: " << swap[i];
    }
    // Equal sets check both directions: nothing the load created keeps its load name, and nothing
    // else is renamed.
    EXPECT_EQ(renamed, LoadNamesCreated(tables));
  }
}

TEST(LoadSchemaTest, ThePayrollSchemaIsReadWhole) {
  const payroll::SchemaParts parts = payroll::SplitSchema(payroll::SqliteSchemaDdl());
  const std::vector<LoadTable> tables = payroll::LoadTables(parts);
  // SplitSchema's own list of names is the measure here: a table lost or reordered by LoadTables
  // shows up against it.
  ASSERT_EQ(tables.size(), parts.tableNames.size());
  size_t indexes = 0;
  for (size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(tables[i].name, parts.tableNames[i]);
    EXPECT_FALSE(tables[i].primaryKey.empty()) << tables[i].name;
    EXPECT_EQ(tables[i].columnNames.size(), tables[i].columnDefinitions.size());
    for (const std::string& definition : tables[i].columnDefinitions)
      EXPECT_THAT(definition, ::testing::Not(HasSubstr("REFERENCES"))) << tables[i].name;
    indexes += tables[i].indexes.size();
  }
  // An index that was attached to no table, or to two, would make the sums differ.
  EXPECT_EQ(indexes, parts.indexes.size());
}

TEST(LoadSchemaTest, RefusesWhatItDoesNotUnderstand) {
  // In turn: a named constraint, a key and a UNIQUE inside a column, a CHECK, an empty last item,
  // a parenthesis left open, an index on an unknown table, a reference without its columns, and a
  // statement that is neither a table nor an index.
  const char* const kRefused[] = {
      "CREATE TABLE T (A INTEGER, CONSTRAINT k UNIQUE (A));",
      "CREATE TABLE T (A INTEGER PRIMARY KEY);",
      "CREATE TABLE T (A INTEGER UNIQUE);",
      "CREATE TABLE T (A INTEGER, CHECK (A > 0));",
      "CREATE TABLE T (A INTEGER,);",
      "CREATE TABLE T (A INTEGER NOT NULL;",
      "CREATE TABLE T (A INTEGER); CREATE INDEX I ON Missing (A);",
      "CREATE TABLE T (A INTEGER REFERENCES U);",
      "CREATE VIEW V AS SELECT 1;",
  };
  for (const char* ddl : kRefused) {
    // Splitting and loading run in the same lambda, so either step may be the one that refuses.
    EXPECT_THAT([&] { payroll::LoadTables(payroll::SplitSchema(ddl)); },
                ThrowsMessage<nrw::Exception>(HasSubstr("cannot read")))
        << ddl;
  }
}

}  // namespace
}  // namespace nrwtest
