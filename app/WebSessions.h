// The sessions of `nrw serve --users`: one for each sign-in, named by a random 256-bit id that
// only the browser's cookie holds. The server keeps a hash of each id, never the id itself, so
// a lookup compares no secret; a session ends at sign-out, when its user is gone, or after it
// has gone unused for the idle time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nrw::app {

struct WebSession {
  uint64_t serial = 0;  // tells sessions apart in what they own (runs), never sent out
  std::string user;
};

class WebSessions {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kMaxSessions = 10000;

  explicit WebSessions(std::chrono::seconds idle,
                       std::function<Clock::time_point()> now = Clock::now);

  // A new session of `user`: its id (64 hexadecimal digits), for the cookie. Past
  // kMaxSessions the one unused longest ends.
  std::string Open(const std::string& user);
  // The session of `id`, now used again; nullopt for an unknown, ended or idle one.
  std::optional<WebSession> Use(std::string_view id);
  void Close(std::string_view id);
  // Ends every session of `user`.
  void CloseEvery(const std::string& user);

 private:
  struct Entry {
    WebSession session;
    Clock::time_point used;
  };
  static std::string KeyOf(std::string_view id);
  void DropIdleLocked(Clock::time_point now);

  const std::chrono::seconds idle_;
  const std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;  // by hash of the id
  uint64_t serials_ = 0;
  Clock::time_point swept_;
};

// Five failed sign-ins in a row for a name lock it for a minute, whether or not the name is
// a user's, so that neither the answer nor its timing tells which names exist.
class SignInLocks {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kFailures = 5;
  static constexpr std::chrono::seconds kLockedFor{60};
  static constexpr size_t kMaxNames = 10000;

  explicit SignInLocks(std::function<Clock::time_point()> now = Clock::now);

  bool Locked(const std::string& name);
  // Counts a failure; true when it locked the name.
  bool Failed(const std::string& name);
  void Succeeded(const std::string& name);

 private:
  struct Failures {
    int count = 0;
    Clock::time_point last;
    std::optional<Clock::time_point> lockedUntil;
  };
  void ForgetOldLocked(Clock::time_point now);

  const std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::unordered_map<std::string, Failures> names_;
};

}  // namespace nrw::app
