// `nrw demo-db`: writes the demo payroll database.
#pragma once

#include <cstdint>
#include <string>

#include "payroll/DemoDatabase.h"

namespace nrw::app {

struct DemoDbOptions {
  std::string output;    // SQLite file; or
  std::string database;  // PostgreSQL connection
  int employees = payroll::DemoOptions{}.employees;
  int companies = payroll::DemoOptions{}.companies;
  uint64_t seed = payroll::DemoOptions{}.seed;
  std::string from = "2023-01";  // first month, YYYY-MM
  std::string to = "2025-12";    // last month
  bool force = false;
  int jobs = 0;                  // threads making rows; 0: DefaultJobs()
  std::string locale = "pt-BR";  // of the messages
};

// Raises UsageError for bad options or an existing file without `force`; exactly one of
// output and database is given.
void MakeDemoDatabase(const DemoDbOptions& options);

}  // namespace nrw::app
