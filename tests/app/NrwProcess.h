// Runs the built nrw as a child process and collects its exit status and both output
// streams. Tests that run it take their temporary folders from support/TemporaryFolder.h.
#pragma once

#include <sys/types.h>  // pid_t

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

// NRW_BIN_DIR/nrw started with `arguments` and left running, its standard output on a pipe
// (standard error inherited); killed and waited for when the object ends, unless Stop ended
// it.
class BackgroundNrw {
 public:
  BackgroundNrw(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {});
  ~BackgroundNrw();
  BackgroundNrw(const BackgroundNrw&) = delete;
  BackgroundNrw& operator=(const BackgroundNrw&) = delete;

  // The next line of its standard output, without the line end; empty once it is closed.
  std::string ReadLine();
  // Sends `signal`, waits for the process to end and returns its exit status (-1 when a
  // signal ended it).
  int Stop(int signal);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace nrwtest
