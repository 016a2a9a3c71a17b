// Accounts read again on change, and password checks bounded in number.
#include "app/UserDirectory.h"

#include <sys/stat.h>

#include "app/Passwords.h"
#include "app/UsageError.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

// How often a request may look at the file for a change.
constexpr std::chrono::seconds kLookEvery{1};

}  // namespace

// The inode tells a file renamed over the old one from its predecessor, even at equal size. The
// change time also moves on a chmod, which can decide whether the file is accepted.
bool UserDirectory::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         mode == other.mode && changed.tv_sec == other.changed.tv_sec &&
         changed.tv_nsec == other.changed.tv_nsec;
}

std::optional<UserDirectory::Stamp> UserDirectory::StampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return std::nullopt;
  return Stamp{status.st_dev, status.st_ino, status.st_size, status.st_mode, status.st_ctim};
}

UserDirectory::UserDirectory(std::string path, std::ostream& warnings)
    : path_(std::move(path)),
      warnings_(warnings),
      unknownHash_(HashPassword(RandomSecretHex(16))),
      accounts_(LoadUsersFile(path_)),
      stamp_(StampOf(path_)),
      looked_(std::chrono::steady_clock::now()) {}

// Runs with mutex_ held by Find. After a look at 10.0 s, a request at 10.4 s uses the accounts as
// they are and one at 11.0 s looks again.
void UserDirectory::ReloadIfChanged() {
  const auto now = std::chrono::steady_clock::now();
  if (now - looked_ < kLookEvery)
    return;
  looked_ = now;
  // The stamp is taken before the file is read, so a change made during the reading differs from
  // it and is picked up at a later look.
  const std::optional<Stamp> stamp = StampOf(path_);
  if (stamp == stamp_)
    return;
  // Said once for each change that leaves the file wrong.
  stamp_ = stamp;
  try {
    // The assignment happens once the whole file has passed, so a failed load leaves accounts_
    // untouched.
    accounts_ = LoadUsersFile(path_);
  } catch (const UsageError& error) {
    warnings_ << "nrw: " << TrFormat("the users in force stay as they were: {}", error.Message())
              << '\n'
              << std::flush;
  }
}

// Returns a copy, because a reload may replace accounts_ as soon as the lock is released.
std::optional<UserAccount> UserDirectory::Find(const std::string& name) {
  const std::lock_guard lock(mutex_);
  ReloadIfChanged();
  for (const UserAccount& account : accounts_) {
    if (account.name == name)
      return account;
  }
  return std::nullopt;
}

std::optional<UserAccount> UserDirectory::Authenticate(const std::string& name,
                                                       const std::string& password) {
  std::optional<UserAccount> account = Find(name);
  // Find has let go of mutex_ by now, so slow checks do not hold up other lookups. A fifth check
  // waits here; four at 64 MiB each take 256 MiB.
  checks_.acquire();
  const bool matches = VerifyPassword(account ? account->passwordHash : unknownHash_, password);
  checks_.release();
  if (!account || !matches)
    return std::nullopt;
  return account;
}

}  // namespace nrw::app
