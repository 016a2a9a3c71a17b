// Runs the built nrw as a child process and collects its exit status and both output
// streams, and gives each test a temporary folder of its own.
#pragma once

#include <string>
#include <vector>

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

// A fresh folder, removed with everything in it when the object ends.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, hidden ones included, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

}  // namespace nrwtest
