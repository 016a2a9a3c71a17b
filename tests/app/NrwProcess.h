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

// Runs `script` with bash in `folder`, the variable NRW naming the built nrw; standard input
// is /dev/null. For what needs the shell: redirections, limits, signals, namespaces.
ProcessResult RunShell(const std::string& script, const std::string& folder);

// True when this process may make a private mount namespace with its own /dev (root, and
// unshare allowed); `why` says what is missing otherwise.
bool CanMakePrivateDev(std::string& why);

std::string ReadFile(const std::string& path);

}  // namespace nrwtest
