// The users of a running `nrw serve --users FILE`: the accounts of the users file, read again
// when the file changes (so `nrw users add`, `passwd` and `remove` take effect without a
// restart; a file that no longer passes its checks leaves the last good accounts in force,
// and says so on standard error), and the password check of a sign-in. Checking a password
// costs 64 MiB for a tenth of a second, so only a few run at once; a name that is nobody's is
// checked against a hash of nothing, so that it takes as long as a user's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <semaphore>
#include <string>
#include <vector>

#include "app/UsersFile.h"

namespace nrw::app {

class UserDirectory {
 public:
  // Reads the file now; raises UsageError when it does not pass its checks. Warnings about
  // later readings go to `warnings`.
  UserDirectory(std::string path, std::ostream& warnings);

  const std::string& Path() const { return path_; }

  // The account of `name`, as the file holds it now; nullopt when there is none.
  std::optional<UserAccount> Find(const std::string& name);
  // The account when `password` is its password; nullopt otherwise, after the same work.
  std::optional<UserAccount> Authenticate(const std::string& name, const std::string& password);

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    mode_t mode = 0;
    timespec changed{};  // of the content, the mode or the owner
    bool operator==(const Stamp& other) const;
  };
  static std::optional<Stamp> StampOf(const std::string& path);
  void ReloadIfChanged();

  const std::string path_;
  std::ostream& warnings_;
  const std::string unknownHash_;
  std::counting_semaphore<4> checks_{4};
  std::mutex mutex_;
  std::vector<UserAccount> accounts_;
  std::optional<Stamp> stamp_;
  std::chrono::steady_clock::time_point looked_;
};

}  // namespace nrw::app
