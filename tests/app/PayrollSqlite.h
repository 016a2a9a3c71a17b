// A small read-only SQLite handle for the payroll tests: rows as text, a single number, the
// steps of a query plan. Parameters are bound by name, all as text, NULL when not given
// (values of names a statement lacks are dropped). Opening, preparing and
// binding go through the host's SQLite layer, so a refused statement raises its
// EDatabaseError.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sql/SqliteBinding.h"
#include "sql/SqliteDatabase.h"

namespace nrwtest {

class PayrollSqlite {
 public:
  using Row = std::vector<std::string>;
  using Parameters = std::map<std::string, std::string>;

  explicit PayrollSqlite(const std::string& path)
      : db_(nrw::sqlite::OpenDatabase(path, SQLITE_OPEN_READONLY)) {}

  // Every row, NULL as the text "NULL". Fails the test when the statement fails.
  std::vector<Row> Rows(const std::string& sql, const Parameters& parameters = {}) const {
    std::vector<Row> rows;
    const nrw::sqlite::StatementHandle statement = nrw::sqlite::PrepareStatement(db_.get(), sql);
    sqlite3_stmt* raw = statement.get();
    // Each parameter the statement has, NULL when not given; values of other names dropped.
    std::vector<std::pair<std::string, nrw::Variant>> values;
    for (int i = 1; i <= sqlite3_bind_parameter_count(raw); ++i) {
      const std::string name = sqlite3_bind_parameter_name(raw, i);
      const auto given = parameters.find(name);
      values.emplace_back(name,
                          given == parameters.end() ? nrw::Variant() : nrw::Variant(given->second));
    }
    nrw::sqlite::BindNamedParameters(raw, values, sql);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      Row row;
      for (int c = 0; c < sqlite3_column_count(raw); ++c) {
        const auto* text = sqlite3_column_text(raw, c);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
      ADD_FAILURE() << sqlite3_errmsg(db_.get()) << "\n" << sql;
    return rows;
  }

  // The first column of the first row as a number (0 when there is no row).
  double Number(const std::string& sql, const Parameters& parameters = {}) const {
    const auto rows = Rows(sql, parameters);
    return rows.empty() || rows[0].empty() ? 0 : std::stod(rows[0][0]);
  }

  struct PlanStep {
    int id, parent;
    std::string detail;
  };
  std::vector<PlanStep> Plan(const std::string& sql) const {
    std::vector<PlanStep> steps;
    for (const Row& row : Rows("EXPLAIN QUERY PLAN " + sql))
      steps.push_back({std::stoi(row[0]), std::stoi(row[1]), row[3]});
    return steps;
  }

 private:
  nrw::sqlite::DatabaseHandle db_;
};

}  // namespace nrwtest
