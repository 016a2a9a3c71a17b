// The report's indicator statements as the plug-in writes them (MontarSQLs at grouping
// level 1, no unit filters, the period January to December 2025), for the tests that run
// them against the payroll schema and the demo database.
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

// The fourteen indicator statements of `criterio`, by field name.
inline std::vector<ReportStatement> ReportStatements(int criterio) {
  const auto host = MakeReport();
  TkvrIndicadores report(*host);
  BuildStatements(report, {1, "", "", "", PeriodStart(), PeriodEnd(), criterio});
  std::vector<ReportStatement> statements;
  for (const StatementField& f : kStatementFields) {
    if (std::string(f.name) != "FSQLQuebra")
      statements.push_back({f.name, f.field(report)});
  }
  return statements;
}

}  // namespace nrwtest
