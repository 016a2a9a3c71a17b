// Atomic output files.
#include "app/OutputFile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/UsageError.h"
#include "nrw/Exception.h"

namespace nrw::app {
namespace {

namespace fs = std::filesystem;

fs::path FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

std::string SystemError() {
  return std::strerror(errno);
}

// The permissions a newly created file would get (mkstemp makes them 0600).
mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  const fs::path name = fs::path(path_).filename();
  std::string pattern = (FolderOf(path_) / ("." + name.string() + ".XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0)
    throw Exception("cannot write " + path_ + ": " + SystemError());
  temporary_ = buffer.data();
  fchmod(fd, CreationMode());
  close(fd);
  stream_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_) {
    std::remove(temporary_.c_str());
    throw Exception("cannot write " + path_);
  }
}

OutputFile::~OutputFile() {
  if (temporary_.empty())
    return;
  stream_.close();
  std::remove(temporary_.c_str());
}

void OutputFile::Commit() {
  stream_.flush();
  const bool written = static_cast<bool>(stream_);
  stream_.close();
  if (!written || stream_.fail())
    throw Exception("cannot write " + path_);
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
    throw Exception("cannot write " + path_ + ": " + SystemError());
  temporary_.clear();
}

void OutputFile::CheckWritable(const std::string& path) {
  std::error_code error;
  if (path.empty())
    throw UsageError("empty output file name");
  if (fs::is_directory(path, error))
    throw UsageError("cannot write " + path + ": it is a folder");
  const fs::path folder = FolderOf(path);
  if (!fs::is_directory(folder, error))
    throw UsageError("cannot write " + path + ": folder " + folder.string() + " not found");
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    throw UsageError("cannot write " + path + ": " + SystemError());
}

}  // namespace nrw::app
