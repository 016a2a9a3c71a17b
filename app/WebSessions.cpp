// Sessions by hashed id, and the counting of failed sign-ins.
#include "app/WebSessions.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "app/Passwords.h"

namespace nrw::app {

// Holds two in-memory tables, each under its own mutex: open sessions by a hash of their id, and
// failure counts by the name tried. An id passes from Open to the browser and comes back through
// Use, which hashes it again to find the entry and renews its time. For sign-ins, a caller asks
// Locked before checking the password, then reports Failed or Succeeded. Stale entries are dropped
// inside these calls, not by a timer. Methods whose names end in Locked expect the caller to hold
// the mutex already, and it is not recursive.
WebSessions::WebSessions(std::chrono::seconds idle, std::function<Clock::time_point()> now)
    : idle_(idle), now_(std::move(now)), swept_(now_()) {}

std::string WebSessions::KeyOf(std::string_view id) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(id.data()),
                     id.size(), nullptr, 0);
  // The digest is raw bytes and may hold zeros, so its length is given explicitly.
  return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

void WebSessions::DropIdleLocked(Clock::time_point now) {
  for (auto entry = sessions_.begin(); entry != sessions_.end();) {
    // erase returns the next entry, so the iterator is advanced by hand only past one that is
    // kept.
    if (now - entry->second.used >= idle_)
      entry = sessions_.erase(entry);
    else
      ++entry;
  }
  swept_ = now;
}

std::string WebSessions::Open(const std::string& user) {
  std::string id = RandomSecretHex(32);
  const Clock::time_point now = now_();
  const std::lock_guard lock(mutex_);
  DropIdleLocked(now);
  // Idle sessions were swept just above, so one still in use is ended only when the table is full
  // without them. The table is not empty here, so min_element finds an entry.
  if (sessions_.size() >= kMaxSessions) {
    const auto oldest = std::min_element(
        sessions_.begin(), sessions_.end(),
        [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    sessions_.erase(oldest);
  }
  // The serial is raised before use: the first session gets 1, and 0 stays the value of a default
  // WebSession.
  sessions_[KeyOf(id)] = Entry{WebSession{++serials_, user}, now};
  return id;
}

std::optional<WebSession> WebSessions::Use(std::string_view id) {
  // RandomSecretHex(32) gives 64 digits, so any other length is turned away before hashing or
  // taking the mutex.
  if (id.size() != 64)
    return std::nullopt;
  const std::string key = KeyOf(id);
  const Clock::time_point now = now_();
  const std::lock_guard lock(mutex_);
  // Sweeps the whole table at most once per idle time on this path, so abandoned sessions go even
  // when nobody signs in.
  if (now - swept_ >= idle_)
    DropIdleLocked(now);
  const auto found = sessions_.find(key);
  if (found == sessions_.end())
    return std::nullopt;
  // The last sweep may have spared this entry. With an idle time of 600 s, a session used at 100
  // survives a sweep at 600, yet at 750 it has been unused for 650 s and ends here.
  if (now - found->second.used >= idle_) {
    sessions_.erase(found);
    return std::nullopt;
  }
  found->second.used = now;
  return found->second.session;
}

void WebSessions::Close(std::string_view id) {
  const std::string key = KeyOf(id);
  const std::lock_guard lock(mutex_);
  sessions_.erase(key);
}

void WebSessions::CloseEvery(const std::string& user) {
  // The table is keyed by hash, not by user, so this has to walk all of it.
  const std::lock_guard lock(mutex_);
  std::erase_if(sessions_,
                [&user](const auto& entry) { return entry.second.session.user == user; });
}

SignInLocks::SignInLocks(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

void SignInLocks::ForgetOldLocked(Clock::time_point now) {
  std::erase_if(names_, [now](const auto& entry) {
    const Failures& failures = entry.second;
    // A locked name goes once its lock is over; one not locked goes 60 s * 15 = 900 s after its
    // last failure.
    return failures.lockedUntil ? now >= *failures.lockedUntil
                                : now - failures.last >= kLockedFor * 15;
  });
}

bool SignInLocks::Locked(const std::string& name) {
  const Clock::time_point now = now_();
  const std::lock_guard lock(mutex_);
  const auto found = names_.find(name);
  if (found == names_.end())
    return false;
  const std::optional<Clock::time_point>& lockedUntil = found->second.lockedUntil;
  if (!lockedUntil)
    return false;
  if (now < *lockedUntil)
    return true;
  // The minute is over: the name starts again from no failure.
  names_.erase(found);
  return false;
}

bool SignInLocks::Failed(const std::string& name) {
  const Clock::time_point now = now_();
  const std::lock_guard lock(mutex_);
  if (names_.size() >= kMaxNames)
    ForgetOldLocked(now);
  // A name already in the table needs no new place, so nothing is forgotten for it.
  if (names_.size() >= kMaxNames && names_.find(name) == names_.end()) {
    // Names tried past the bound: the one tried longest ago is forgotten.
    const auto oldest = std::min_element(
        names_.begin(), names_.end(),
        [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    names_.erase(oldest);
  }
  Failures& failures = names_[name];
  // A lock that has run out is cleared before counting, so this failure is the first of a new row.
  if (failures.lockedUntil && now >= *failures.lockedUntil)
    failures = Failures{};
  failures.last = now;
  // Failures 1 to 4 return false and the fifth sets the lock and returns true. A failure during
  // the lock returns false and does not extend it.
  if (++failures.count < kFailures || failures.lockedUntil)
    return false;
  failures.lockedUntil = now + kLockedFor;
  return true;
}

void SignInLocks::Succeeded(const std::string& name) {
  const std::lock_guard lock(mutex_);
  names_.erase(name);
}

}  // namespace nrw::app
