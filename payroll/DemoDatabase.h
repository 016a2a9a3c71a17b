// The demo payroll database generator behind `nrw demo-db`.
#pragma once

#include <cstdint>
#include <string>

namespace payroll {

struct DemoOptions {
  std::string path;
  int companies = 3;
  int employees = 400;  // in all companies together
  int firstYear = 2023, firstMonth = 1;
  int lastYear = 2025, lastMonth = 12;
  uint64_t seed = 1;
  bool force = false;  // overwrite an existing file
};

// Writes a complete database at options.path. The same options give a byte-for-byte
// identical file. Raises nrw::Exception on failure, leaving no file behind.
void GenerateDemoDatabase(const DemoOptions& options);

}  // namespace payroll
