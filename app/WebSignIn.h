// Sign-in to `nrw serve --users FILE`: who the request's session cookie names, a sign-in with
// name and password (five failures in a row lock the name for a minute, and neither the answer
// nor its time tells whether the name is a user's), sign-out, and the session cookie:
// HttpOnly, SameSite=Strict, Path=/, and Secure when the server speaks TLS. A new sign-in
// always gets a new session id, so an id planted before it is worth nothing.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "app/AuditTrail.h"
#include "app/CompanyAccess.h"
#include "app/UserDirectory.h"
#include "app/WebSessions.h"

namespace nrw::app {

struct SignedInUser {
  std::string name;
  UserRole role = UserRole::Analista;
  CompanyAccess companies;
  uint64_t session = 0;   // the session's serial (WebSessions.h)
  std::string sessionId;  // for the form tokens' binding; never shown or written anywhere
};

class WebSignIn {
 public:
  static constexpr const char* kCookie = "nrw_session";
  static constexpr size_t kMaxNameLength = 64;

  WebSignIn(const std::string& usersFile, std::chrono::seconds idle, bool secureCookies,
            std::ostream& warnings);

  // The user of the request's session, with their account as the users file holds it now;
  // nullopt without a live session (or when the user is no more).
  std::optional<SignedInUser> Current(const httplib::Request& request);

  enum class Outcome { SignedIn, Refused, Locked };
  struct Attempt {
    Outcome outcome = Outcome::Refused;
    std::string name;        // the name as it is looked up (lower case, cut to kMaxNameLength)
    std::string sessionId;   // of the new session, when signed in
    bool lockedNow = false;  // this failure locked the name
  };
  Attempt SignIn(const std::string& name, const std::string& password);
  void SignOut(const httplib::Request& request);

  // Set-Cookie values: the session's, and the one that makes the browser forget it.
  std::string SessionCookie(const std::string& sessionId) const;
  std::string EndedSessionCookie() const;

 private:
  UserDirectory users_;
  WebSessions sessions_;
  SignInLocks locks_;
  const bool secure_;
};

// Appends an event of `request` to `trail` (when there is one): its user and address.
void RecordEvent(AuditTrail* trail, const httplib::Request& request, const std::string& event,
                 const std::optional<SignedInUser>& user,
                 const nlohmann::ordered_json& details = nlohmann::ordered_json::object());

}  // namespace nrw::app
