// Where a command's output goes, so that nothing is clobbered and nothing is lost:
// - a regular file (new or existing; a symbolic link is followed to it) is written to a
//   temporary file beside it and renamed over it on Commit, keeping an existing file's mode
//   and owner; a new file gets 0666 less the umask. A link in a sticky folder that anyone
//   may write in is followed only when the kernel would (fs.protected_symlinks): when it
//   belongs to the caller or to the folder's owner;
// - any other target (a character device, a FIFO, a socket) is opened and written in place;
// - "-" is standard output.
// Every write and the final close are checked. An output never committed leaves no
// temporary file and an existing target untouched. Several outputs of one command are
// finished together (all written completely) before any is renamed: CommitAll. A temporary
// file is registered (TemporaryFiles.h) while it exists, so that even a forced end of the
// process removes it.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/TemporaryFiles.h"

namespace nrw::app {

class FileStreamBuffer;

class OutputFile {
 public:
  // Opens the output at `path` ("-": `standardOutput`, which must then be given). Raises
  // Exception naming the path and the reason when it cannot be opened.
  explicit OutputFile(std::string path, std::ostream* standardOutput = nullptr);

  // An output that another library writes by file name (a SQLite database): the data go to
  // WritePath(), a temporary file, and Commit puts them in place (renamed over a regular
  // target, copied into any other).
  struct ByName {};
  OutputFile(std::string path, ByName);

  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& Stream();
  const std::string& Path() const { return path_; }
  const std::string& WritePath() const { return temporary_; }

  // Writes out what is buffered and closes the file, raising Exception with the reason when
  // any write or the close failed. Nothing is renamed yet.
  void Finish();
  // Finish, then put the output in place.
  void Commit();
  // Raises Exception naming the path and the reason when a write to the output has already
  // failed (a renderer that met the failure reports it in its own words).
  void ThrowIfWriteFailed() const;

  // Raises UsageError unless a file can be written at `path`: its links may be followed,
  // its folder exists and is writable and `path` is not a folder. "-" is always writable.
  static void CheckWritable(const std::string& path);

  // The path a target is written to once links are followed ("-" stays "-"); raises
  // Exception for a link that may not be followed or a loop of links.
  static std::string ResolvedTarget(const std::string& path);

  enum class Kind { StandardOutput, Replaced, InPlace };
  Kind TargetKind() const { return kind_; }

 private:
  bool OpenSpecialTarget();
  void CreateTemporaryBeside(const std::string& target, bool forName);
  void CopyIntoTarget();
  [[noreturn]] void Fail(int error) const;

  std::string path_;    // as given, for messages
  std::string target_;  // links followed
  Kind kind_ = Kind::Replaced;
  std::string temporary_;
  std::optional<TemporaryFileEntry> registered_;  // temporary_, while it exists
  bool byName_ = false;
  bool finished_ = false;
  bool committed_ = false;
  std::unique_ptr<FileStreamBuffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
  std::ostream* standardOutput_ = nullptr;
};

// Finishes every output, then commits them in order; on a failure none that was still
// uncommitted is put in place and their temporary files go when the objects end.
void CommitAll(const std::vector<OutputFile*>& outputs);

}  // namespace nrw::app
