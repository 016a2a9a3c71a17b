// The report's indicator statements as the plug-in writes them (MontarSQLs at a grouping
// level, 1 unless told, no unit filters, the period January to December 2025), for the tests
// that run them against the payroll schema and the demo database.
#pragma once

#include <string>
#include <vector>

#include "plugins/kvrIndicadores/StatementFields.h"
#include "support/ReportFixture.h"

namespace nrwtest {

struct ReportStatement {
  std::string name;
  std::string sql;
};

// The indicator statements of `criterio` that the run executes at `level`, by field name:
// the fourteen, and with the corrected figures those of their own.
inline std::vector<ReportStatement> ReportStatements(int criterio, int level = 1) {
  const auto host = MakeReport();
  TkvrIndicadores report(*host);
  BuildStatements(report, {level, "", "", "", PeriodStart(), PeriodEnd(), criterio});
  std::vector<ReportStatement> statements;
  const auto add = [&](const StatementField& f) {
    if (std::string(f.name) != "FSQLQuebra" && !f.field(report).empty())
      statements.push_back({f.name, f.field(report)});
  };
  for (const StatementField& f : kStatementFields)
    add(f);
  for (const StatementField& f : kStatementFieldsCorrigido)
    add(f);
  return statements;
}

}  // namespace nrwtest
