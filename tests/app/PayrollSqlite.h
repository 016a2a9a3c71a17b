// A small read-only SQLite handle for the payroll tests: rows as text, a single number, the
// steps of a query plan. Parameters are bound by name, all as text.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nrwtest {

class PayrollSqlite {
 public:
  using Row = std::vector<std::string>;
  using Parameters = std::map<std::string, std::string>;

  explicit PayrollSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << path;
    db_.reset(db);
  }

  // Every row, NULL as the text "NULL". Fails the test when the statement is refused.
  std::vector<Row> Rows(const std::string& sql, const Parameters& parameters = {}) const {
    std::vector<Row> rows;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_.get()) << "\n" << sql;
      return rows;
    }
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, sqlite3_finalize);
    for (const auto& [name, value] : parameters) {
      const int index = sqlite3_bind_parameter_index(raw, name.c_str());
      if (index > 0)
        sqlite3_bind_text(raw, index, value.c_str(), -1, SQLITE_TRANSIENT);
    }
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
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db_{nullptr, sqlite3_close};
};

}  // namespace nrwtest
