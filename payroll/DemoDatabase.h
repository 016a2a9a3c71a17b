// The demo payroll database generator behind `nrw demo-db`: a realistic Brazilian payroll
// (companies, establishments, units, contracts with their location history, monthly
// payslips, holidays and leaves) in the payroll schema, reproducible from a seed.
// docs/schema.md describes what it contains.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "nrw/Exception.h"

namespace payroll {

class DemoRowSink;

struct DemoOptions {
  std::string path;
  int companies = 3;    // 1 to 999
  int employees = 400;  // contracts of all companies together, partners included; at least
                        // one per company, at most 10 000 000
  // The competences generated, at most 600 months, years 1950 to 2100.
  int firstYear = 2023, firstMonth = 1;
  int lastYear = 2025, lastMonth = 12;
  uint64_t seed = 1;
  bool force = false;  // overwrite an existing file
  int threads = 1;     // threads making rows while one writes them; the file is the same
};

// Options out of their ranges (the message names the range).
class EDemoOptions : public nrw::Exception {
 public:
  using nrw::Exception::Exception;
};

// Raises EDemoOptions unless the options are in range (options.path is not looked at).
void CheckDemoOptions(const DemoOptions& options);

// Every row of the demo payroll for `options`, table after table as the generator makes
// them (catalogues, companies, then each company's contracts and payslips part by part, on
// options.threads threads), into `sink`; `progress`, when given, is told the parts written
// of all the parts. Stops with nrw::EInterrupted at the next part when asked to.
void MakeDemoRows(const DemoOptions& options, DemoRowSink& sink,
                  const std::function<void(size_t written, size_t parts)>& progress = nullptr);

// Writes the complete database into `path`, a new or empty file, without a temporary file
// of its own (the caller puts the file in place). Checks the options like
// GenerateDemoDatabase; stops with nrw::EInterrupted at the next employee when asked to.
void WriteDemoDatabase(const DemoOptions& options, const std::string& path);

// Writes a complete database at options.path. The same options give a byte-for-byte
// identical file. Raises nrw::Exception (with a message for the user) for invalid options,
// for an existing file without `force`, and on failure, leaving no file behind.
void GenerateDemoDatabase(const DemoOptions& options);

}  // namespace payroll
