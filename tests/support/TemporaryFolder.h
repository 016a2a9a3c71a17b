// A fresh temporary folder for one test or suite, removed with everything in it when the
// object ends.
#pragma once

#include <string>
#include <vector>

namespace nrwtest {

class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, hidden ones included, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

}  // namespace nrwtest
