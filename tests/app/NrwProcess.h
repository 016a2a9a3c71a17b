// Runs the built nrw as a child process and collects its exit status and both output
// streams. Tests that run it take their temporary folders from support/TemporaryFolder.h.
#pragma once

#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

namespace nrwtest {

struct ProcessResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs NRW_BIN_DIR/nrw with `arguments`; `environment` entries (NAME=VALUE) are added to
// the inherited environment.
ProcessResult RunNrw(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {});

std::string ReadFile(const std::string& path);

}  // namespace nrwtest
