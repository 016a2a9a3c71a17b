// The audit trail of `nrw serve --users`: one JSON object a line, appended to a file of mode
// 0600 and written out line by line, so that nothing said is lost when the server stops. Each
// line holds the time (UTC), the event (sign-in, sign-in-failed, sign-out, run, cancel,
// download, preset-saved, refused), the user, the remote address and what the event is about;
// never a password, a session id or a form's security token.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace nrw::app {

class AuditTrail {
 public:
  using Clock = std::chrono::system_clock;
  static constexpr size_t kShownEntries = 200;

  // Opens (or creates) the file for appending; raises UsageError when it cannot.
  explicit AuditTrail(std::string path, std::function<Clock::time_point()> now = Clock::now);
  ~AuditTrail();
  AuditTrail(const AuditTrail&) = delete;
  AuditTrail& operator=(const AuditTrail&) = delete;

  const std::string& Path() const { return path_; }

  // Appends {"time", "event", "user", "address", ...details}; `user` may be empty (a sign-in
  // that failed names what was typed in `details`). A line that cannot be written is said on
  // standard error.
  void Record(const std::string& event, const std::string& user, const std::string& address,
              const nlohmann::ordered_json& details = nlohmann::ordered_json::object());

  // The last `count` entries, newest first; a line that is not JSON is skipped.
  std::vector<nlohmann::ordered_json> Last(size_t count = kShownEntries) const;

 private:
  const std::string path_;
  const std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  int fd_ = -1;
};

// The default audit file for a users file: nrw-audit.jsonl beside it.
std::string DefaultAuditPath(const std::string& usersFile);

}  // namespace nrw::app
