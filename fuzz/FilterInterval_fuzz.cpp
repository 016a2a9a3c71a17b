// Unit filters from any text: either EInvalidFilter, or a condition that SQLite accepts
// after "where 0 = 0" and that still is one condition (it cannot end the statement, open a
// comment or add a clause: "and 0" after it must still reach the statement).
// First byte: odd selects the classification kind, even the code kind.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "nrw/DataHelpers.h"

namespace {

sqlite3* Database() {
  static sqlite3* db = [] {
    sqlite3* opened = nullptr;
    sqlite3_open(":memory:", &opened);
    sqlite3_exec(opened,
                 "create table t (code integer, unit text);"
                 "insert into t values (1, '01'), (2, '01.02'), (3, 'x');",
                 nullptr, nullptr, nullptr);
    return opened;
  }();
  return db;
}

// Rows of t the statement selects; -1 when SQLite refuses it.
int CountRows(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(Database(), sql.c_str(), static_cast<int>(sql.size()), &statement,
                         &tail) != SQLITE_OK)
    return -1;
  FUZZ_CHECK(tail == nullptr || *tail == '\0', "a second statement after: " + sql);
  int rows = 0;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    ++rows;
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? rows : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const bool unit = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string column = unit ? "t.unit" : "t.code";
  std::string condition;
  try {
    condition = nrw::FilterInterval(
        {column}, text,
        {unit ? nrw::TnpqTypeInclusionEx::Classificacao : nrw::TnpqTypeInclusionEx::Codigo}, true,
        1);
  } catch (const nrw::EInvalidFilter&) {
    return 0;
  }
  if (condition.empty())
    return 0;
  FUZZ_CHECK(condition.rfind(" and (", 0) == 0, "condition: " + condition);
  const std::string select = "select code from t where 0 = 0" + condition;
  const int rows = CountRows(select);
  FUZZ_CHECK(rows >= 0, std::string("refused: ") + sqlite3_errmsg(Database()) + "\n" + select);
  // A condition that escaped its parentheses would let "and 0 = 1" select rows.
  FUZZ_CHECK(CountRows(select + " and 0 = 1") == 0, "condition escapes: " + select);
  return 0;
}
