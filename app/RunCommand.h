// `nrw run`: fills the report's form from the command line, opens the payroll database,
// runs the plug-in's Imprimir inside one read transaction and renders the printed document.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/DefaultJobs.h"
#include "app/ReportForm.h"
#include "nrw/StopToken.h"

namespace nrw::app {

struct RunOptions {
  FormOptions form;
  std::string database;          // path of a SQLite database file, or a PostgreSQL URI or
                                 // key=value connection string
  std::string statementTimeout;  // PostgreSQL only: "30s", "5min", "1500ms"; empty: none
  std::string format = "text";   // text | jsonl | pdf | html | xlsx | csv
  std::string csvSeparator;      // empty: the locale's (";" for pt-BR, "," elsewhere)
  bool csvTotals = false;        // csv: the subtotals' rows too
  std::string output;            // empty: standard output
  std::string traceSql;          // empty: no trace
  int jobs = DefaultJobs();      // read connections running announced statements; 1: none
  bool explain = false;          // the plan of each statement instead of the report
};

// Raises UsageError for bad options or parameters (before anything runs), Exception for a
// failed run and EInterrupted for one that `stop` ended; output files are then left as they
// were.
void RunReport(const RunOptions& options, std::ostream& standardOutput, std::ostream& standardError,
               std::shared_ptr<StopToken> stop);

}  // namespace nrw::app
