// Output targets: regular files replaced atomically, everything else written in place.
#include "app/OutputFile.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>  // std::generic_category: strerror shares one buffer between threads

#include "app/FileStreamBuffer.h"
#include "app/UsageError.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"

namespace nrw::app {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) {
  return std::generic_category().message(error);
}

[[noreturn]] void FailOpen(const std::string& path, int error) {
  throw Exception(TrFormat("cannot write {}: {}", path, Reason(error)));
}

fs::path FolderOf(const fs::path& path) {
  const fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// A hidden name of its own in `folder`, of a fixed short length, so that a target whose
// name is as long as the file system allows still has room for its temporary file beside
// it; O_EXCL makes sure it is new.
std::string TemporaryName(const fs::path& folder) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string suffix(10, 'x');
  for (char& c : suffix)
    c = kLetters[random() % (sizeof kLetters - 1)];
  return (folder / (".nrw-" + suffix)).string();
}

// Creates a new file with `mode` (the kernel applies the umask); retries on a name taken.
int CreateExclusive(const fs::path& folder, mode_t mode, std::string& created) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = TemporaryName(folder);
    const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}

// Opens a target that is not a regular file for writing where it is.
int OpenInPlace(const std::string& target, const struct stat& info) {
  if (S_ISSOCK(info.st_mode)) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (target.size() >= sizeof address.sun_path) {
      ::close(fd);
      errno = ENAMETOOLONG;
      return -1;
    }
    std::memcpy(address.sun_path, target.c_str(), target.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    return fd;
  }
  int fd;
  do
    fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The kernel's rule for links in a sticky folder that anyone may write in, such as /tmp
// (fs.protected_symlinks): such a link is followed only by its owner, or when the folder's
// owner owns it, so that one user cannot aim another's output at a file of their choosing.
// nrw follows links itself to put a new file in place of the target, which the kernel
// never sees as following; it keeps the rule itself, whatever the machine's setting.
bool MayFollow(const fs::path& link) {
  struct stat folder {};
  struct stat self {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0 || ::lstat(link.c_str(), &self) != 0)
    return true;  // opening it says what is wrong
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || self.st_uid == folder.st_uid || self.st_uid == ::geteuid();
}

}  // namespace

std::string OutputFile::ResolvedTarget(const std::string& path) {
  if (path == "-")
    return path;
  // Follows a chain of links to its end, which may not exist yet (a dangling link names the
  // file to create). Bounded like the kernel's own resolution.
  fs::path current = path;
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error)))
      return current.string();
    if (!MayFollow(current))
      throw Exception(TrFormat(
          "cannot write {}: {} is a link of another user in a folder shared by all (/tmp and the "
          "like), which is not followed",
          path, current.string()));
    const fs::path next = fs::read_symlink(current, error);
    if (error)
      return current.string();
    current = next.is_absolute() ? next : FolderOf(current) / next;
  }
  throw Exception(TrFormat("cannot write {}: {}", path, Reason(ELOOP)));
}

bool OutputFile::OpenSpecialTarget() {
  // stat follows links, also the kernel's own (/dev/stdout, /proc/self/fd/N), which name
  // no file a temporary one could be put beside: such a target is opened where it is.
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0 || S_ISREG(info.st_mode))
    return false;
  if (S_ISDIR(info.st_mode))
    throw Exception(TrFormat("cannot write {}: it is a folder", path_));
  kind_ = Kind::InPlace;
  target_ = path_;
  const int fd = OpenInPlace(path_, info);
  if (fd < 0)
    FailOpen(path_, errno);
  buffer_ = std::make_unique<FileStreamBuffer>(fd);
  return true;
}

OutputFile::OutputFile(std::string path, std::ostream* standardOutput) : path_(std::move(path)) {
  if (path_ == "-") {
    if (standardOutput == nullptr)
      throw Exception(TrFormat("cannot write {}: {}", path_, Reason(EINVAL)));
    kind_ = Kind::StandardOutput;
    standardOutput_ = standardOutput;
    return;
  }
  if (!OpenSpecialTarget())
    CreateTemporaryBeside(ResolvedTarget(path_), false);
}

OutputFile::OutputFile(std::string path, ByName) : path_(std::move(path)), byName_(true) {
  if (path_ == "-") {
    kind_ = Kind::StandardOutput;
    const int fd = ::dup(STDOUT_FILENO);
    if (fd < 0)
      FailOpen(path_, errno);
    buffer_ = std::make_unique<FileStreamBuffer>(fd);
  } else if (!OpenSpecialTarget()) {
    CreateTemporaryBeside(ResolvedTarget(path_), true);
    return;
  }
  // The data are built in a private file of the temporary folder and copied on Commit.
  std::string created;
  const int temporary = CreateExclusive(fs::temp_directory_path(), 0600, created);
  if (temporary < 0)
    FailOpen(path_, errno);
  ::close(temporary);
  temporary_ = created;
  registered_.emplace(temporary_, true);
}

void OutputFile::CreateTemporaryBeside(const std::string& target, bool forName) {
  target_ = target;
  const fs::path targetPath = target;
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  // An existing file's readers stay its readers also while the new one is written.
  const mode_t mode = exists ? (existing.st_mode & 0777) : 0666;
  std::string created;
  const int fd = CreateExclusive(FolderOf(targetPath), mode, created);
  if (fd < 0)
    FailOpen(path_, errno);
  temporary_ = created;
  registered_.emplace(temporary_, forName);
  if (exists) {
    // Owner first: changing it may clear set-id bits that fchmod then restores. Only root
    // may give a file away; anyone may keep a group they belong to.
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    ::fchmod(fd, existing.st_mode & 07777);
  }
  if (forName) {
    ::close(fd);
    return;
  }
  buffer_ = std::make_unique<FileStreamBuffer>(fd);
}

OutputFile::~OutputFile() {
  stream_.reset();
  buffer_.reset();
  if (!committed_ && !temporary_.empty())
    ::unlink(temporary_.c_str());
  registered_.reset();
}

std::ostream& OutputFile::Stream() {
  if (kind_ == Kind::StandardOutput && !byName_)
    return *standardOutput_;
  if (!stream_)
    stream_ = std::make_unique<std::ostream>(buffer_.get());
  return *stream_;
}

void OutputFile::Fail(int error) const {
  if (error == 0)
    throw Exception(TrFormat("cannot write {}", path_));
  throw Exception(TrFormat("cannot write {}: {}", path_, Reason(error)));
}

void OutputFile::CopyIntoTarget() {
  const int from = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0)
    Fail(errno);
  std::ostream& out = Stream();
  std::array<char, 1 << 16> chunk;
  while (out) {
    const ssize_t got = ::read(from, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      const int error = errno;
      ::close(from);
      Fail(error);
    }
    if (got == 0)
      break;
    out.write(chunk.data(), got);
  }
  ::close(from);
}

void OutputFile::Finish() {
  if (finished_)
    return;
  if (kind_ == Kind::StandardOutput && !byName_) {
    standardOutput_->flush();
    if (!*standardOutput_) {
      const auto* checked = dynamic_cast<const FileStreamBuffer*>(standardOutput_->rdbuf());
      const int error = checked != nullptr && checked->Error() != 0 ? checked->Error() : EIO;
      throw Exception(TrFormat("cannot write the standard output: {}", Reason(error)));
    }
    finished_ = true;
    return;
  }
  if (byName_ && kind_ != Kind::Replaced)
    CopyIntoTarget();
  if (byName_ && kind_ == Kind::Replaced) {
    // The other library wrote and closed the file; make it durable before the rename.
    const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
      const int error = errno;
      if (fd >= 0)
        ::close(fd);
      Fail(error);
    }
    ::close(fd);
    finished_ = true;
    return;
  }
  if (stream_)
    stream_->flush();
  const int error = buffer_->Close(kind_ == Kind::Replaced);
  if (error != 0 || (stream_ && stream_->bad()))
    Fail(error);
  finished_ = true;
}

void OutputFile::ThrowIfWriteFailed() const {
  if (kind_ == Kind::StandardOutput && !byName_) {
    if (standardOutput_->bad()) {
      const auto* checked = dynamic_cast<const FileStreamBuffer*>(standardOutput_->rdbuf());
      const int error = checked != nullptr && checked->Error() != 0 ? checked->Error() : EIO;
      throw Exception(TrFormat("cannot write the standard output: {}", Reason(error)));
    }
    return;
  }
  if (buffer_ && buffer_->Error() != 0)
    Fail(buffer_->Error());
}

void OutputFile::Commit() {
  Finish();
  if (committed_)
    return;
  if (kind_ == Kind::Replaced && ::rename(temporary_.c_str(), target_.c_str()) != 0)
    Fail(errno);
  if (kind_ != Kind::Replaced && !temporary_.empty())
    ::unlink(temporary_.c_str());
  committed_ = true;
  registered_.reset();
}

void OutputFile::CheckWritable(const std::string& path) {
  if (path.empty())
    throw UsageError(Tr("empty output file name"));
  if (path == "-")
    return;
  // A device, FIFO or socket is written in place and needs no room in its folder; stat
  // follows every link, also the kernel's own (/dev/stdout).
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
    return;
  std::string target;
  try {
    target = ResolvedTarget(path);
  } catch (const Exception& error) {
    throw UsageError(error.Message());
  }
  std::error_code error;
  if (fs::is_directory(target, error))
    throw UsageError(TrFormat("cannot write {}: it is a folder", path));
  const fs::path folder = FolderOf(target);
  if (!fs::is_directory(folder, error))
    throw UsageError(TrFormat("cannot write {}: folder {} not found", path, folder.string()));
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    throw UsageError(TrFormat("cannot write {}: {}", path, Reason(errno)));
}

void CommitAll(const std::vector<OutputFile*>& outputs) {
  for (OutputFile* output : outputs)
    output->Finish();
  ThrowIfInterrupted();
  for (OutputFile* output : outputs)
    output->Commit();
}

}  // namespace nrw::app
