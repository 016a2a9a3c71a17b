// Reading and writing the users file.
#include "app/UsersFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>  // std::generic_category: strerror shares one buffer between threads

#include "app/Passwords.h"
#include "app/UsageError.h"
#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

using nlohmann::ordered_json;

constexpr size_t kMaxNameLength = 64;
// 16,777,216 bytes, tested against the size the system reports and again against the bytes read.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

// Owns one descriptor and closes it on every way out of a function. A negative value means none,
// so the result of a failed open can be passed in directly and tested with Get.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Gives the descriptor up, so that a caller who closes it to see the result does not have it
  // closed a second time by the destructor.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Drops the file type bits: 0100644 is shown as 0644.
std::string ModeText(mode_t mode) {
  return fmt::format("{:04o}", mode & 07777);
}

// The whole file, once it is known to be the owner's alone.
std::string ReadPrivateFile(const std::string& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0)
    throw UsageError(TrFormat("cannot open the users file {}: {}", path,
                              std::generic_category().message(errno)));
  // Asks about the open descriptor, not the path, so the file checked is the file read even if
  // another is renamed into its place meanwhile.
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    throw UsageError(TrFormat("the users file {} is not a regular file", path));
  // 077 covers all rights of group and others: 0640 leaves 040 and is refused, 0600 leaves 0 and
  // passes.
  if ((status.st_mode & 077) != 0)
    throw UsageError(
        TrFormat("the users file {} may be read or changed by others (mode {}): it holds password "
                 "hashes; make it the owner's alone with: chmod 600 {}",
                 path, ModeText(status.st_mode), path));
  if (status.st_uid != ::geteuid() && status.st_uid != 0)
    throw UsageError(TrFormat(
        "the users file {} belongs to another user: it must be the server's own (or root's)",
        path));
  if (status.st_size > kMaxFileBytes)
    throw UsageError(TrFormat("the users file {} is larger than 16 MiB", path));
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      throw UsageError(TrFormat("cannot read the users file {}: {}", path,
                                std::generic_category().message(errno)));
    if (count == 0)
      break;
    content.append(buffer, static_cast<size_t>(count));
    // The file may have grown since its size was asked.
    if (content.size() > static_cast<size_t>(kMaxFileBytes))
      throw UsageError(TrFormat("the users file {} is larger than 16 MiB", path));
  }
  return content;
}

// write may take fewer bytes than offered; the view shrinks by what was taken until nothing is
// left. An interrupted call is repeated, and a return of zero counts as a failure because it would
// otherwise loop forever.
void WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      throw Exception(TrFormat("cannot write the users file {}: {}", path,
                               std::generic_category().message(errno)));
    data.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

// ParseRole must accept what this returns, since SaveUsersFile writes it and LoadUsersFile parses
// it. A new role needs a change in both; here it would come out as "analista".
const char* RoleName(UserRole role) {
  return role == UserRole::Administrador ? "administrador" : "analista";
}

UserRole ParseRole(std::string_view text) {
  if (text == "analista")
    return UserRole::Analista;
  if (text == "administrador")
    return UserRole::Administrador;
  throw UsageError(
      TrFormat("unknown role '{}' (analista or administrador)", ShownValue(std::string(text))));
}

// The loop stops at the first bad character. "ana.b" passes, ".ana" fails at index 0 and "Ana"
// fails for its capital. As a folder name it therefore cannot be "..", nor contain a slash.
void CheckUserName(std::string_view name) {
  bool valid = !name.empty() && name.size() <= kMaxNameLength;
  for (size_t i = 0; valid && i < name.size(); ++i) {
    const char c = name[i];
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    valid = alphanumeric || (i > 0 && (c == '.' || c == '_' || c == '-' || c == '@'));
  }
  if (!valid)
    throw UsageError(TrFormat(
        "invalid user name '{}' (1 to 64 lower-case letters, digits, '.', '_', '-' or '@', "
        "beginning with a letter or digit)",
        ShownValue(std::string(name))));
}

std::vector<UserAccount> LoadUsersFile(const std::string& path) {
  // With exceptions off, malformed JSON yields a discarded value, which is not an object and so
  // fails the next test.
  const ordered_json document = ordered_json::parse(ReadPrivateFile(path), nullptr, false);
  const auto invalid = [&](const std::string& what) {
    return UsageError(TrFormat("the users file {} is not valid: {}", path, what));
  };
  if (!document.is_object() || !document.contains("users") || !document["users"].is_array())
    throw invalid(Tr("it must be a JSON object with a list \"users\""));
  std::vector<UserAccount> accounts;
  std::set<std::string> names;
  for (const ordered_json& entry : document["users"]) {
    // An entry that is not an object, such as a bare number, is reported as lacking its first
    // field, "name".
    const auto text = [&](const char* field) {
      if (!entry.is_object() || !entry.contains(field) || !entry[field].is_string())
        throw invalid(TrFormat("every user needs a text \"{}\"", field));
      return entry[field].get<std::string>();
    };
    UserAccount account;
    account.name = text("name");
    // The checks shared with the command line do not know the file, so their messages are wrapped
    // to name it.
    try {
      CheckUserName(account.name);
      account.passwordHash = text("password");
      if (!IsArgon2idHash(account.passwordHash))
        throw UsageError(TrFormat(
            "the password of '{}' is not an Argon2id hash: set it with nrw users passwd {}",
            account.name, account.name));
      account.companies = text("companies");
      CompanyAccess::Parse(account.companies);
      account.role = ParseRole(text("role"));
    } catch (const UsageError& error) {
      throw invalid(error.Message());
    }
    // Lookups by name stop at the first match, so a second entry would have no effect.
    if (!names.insert(account.name).second)
      throw invalid(TrFormat("the user '{}' is there twice", account.name));
    accounts.push_back(std::move(account));
  }
  // Reached only when every entry has passed; one bad entry refuses the whole file.
  return accounts;
}

// Writes exactly these four fields in this order. Anything else an entry held is ignored by
// LoadUsersFile and so is gone after the next save.
void SaveUsersFile(const std::string& path, const std::vector<UserAccount>& accounts) {
  ordered_json document;
  document["users"] = ordered_json::array();
  for (const UserAccount& account : accounts) {
    document["users"].push_back({{"name", account.name},
                                 {"password", account.passwordHash},
                                 {"companies", account.companies},
                                 {"role", RoleName(account.role)}});
  }
  const std::string content = document.dump(2) + "\n";

  // A temporary file beside it (mkstemp makes it 0600), renamed over the old one once it is
  // on disk.
  const std::filesystem::path target(path);
  // In the target's own directory, because rename cannot cross file systems: "data/users.json"
  // gives "data/.users.json.XXXXXX".
  std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  // Replaces the X's in the string itself, so `temporary` then holds the real name for the rename
  // and the unlink.
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0)
    throw Exception(TrFormat("cannot write the users file {}: {}", path,
                             std::generic_category().message(errno)));
  try {
    WriteAll(file.Get(), content, path);
    // All three come before the rename, so the new name cannot point to content that failed to
    // reach the disk. close is tested too, as it may report a late write error.
    if (::fchmod(file.Get(), 0600) != 0 || ::fsync(file.Get()) != 0 || ::close(file.Release()) != 0)
      throw Exception(TrFormat("cannot write the users file {}: {}", path,
                               std::generic_category().message(errno)));
    // Replaces the old file in one step: a server reading at that moment gets either the old or
    // the new content whole.
    if (::rename(temporary.c_str(), path.c_str()) != 0)
      throw Exception(TrFormat("cannot write the users file {}: {}", path,
                               std::generic_category().message(errno)));
  } catch (...) {
    ::unlink(temporary.c_str());
    // The rename is the last step that can fail, so the old file is still in place here.
    throw;
  }
}

}  // namespace nrw::app
