// An output file that appears complete or not at all: written to a temporary file in the
// same folder, renamed over the destination by Commit, removed if never committed.
#pragma once

#include <fstream>
#include <string>

namespace nrw::app {

class OutputFile {
 public:
  // Creates the temporary file; raises Exception when the folder does not take it.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& Stream() { return stream_; }
  const std::string& Path() const { return path_; }

  // Flushes and renames the temporary file to the destination; raises Exception when the
  // data could not be written.
  void Commit();

  // Raises UsageError unless a file can be written at `path`: its folder exists and is
  // writable and `path` is not a folder.
  static void CheckWritable(const std::string& path);

 private:
  std::string path_;
  std::string temporary_;
  std::ofstream stream_;
};

}  // namespace nrw::app
