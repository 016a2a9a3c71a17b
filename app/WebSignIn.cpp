// Sessions from cookies, sign-in attempts and their locks.
#include "app/WebSignIn.h"

#include "app/WebRequest.h"

namespace nrw::app {

// Turns a session cookie into a user, and a name and password into a new session. Current takes
// the id from the cookie, finds its session and then looks up the account, because the session
// keeps only a serial and a user name. SignIn asks the lock table first, then checks the password,
// reports the result back to the lock table and opens a session on success. The cookie strings are
// only built here; the caller puts them in the response.
WebSignIn::WebSignIn(const std::string& usersFile, std::chrono::seconds idle, bool secureCookies,
                     std::ostream& warnings)
    : users_(usersFile, warnings), sessions_(idle), secure_(secureCookies) {}

std::optional<SignedInUser> WebSignIn::Current(const httplib::Request& request) {
  const std::string id = CookieValue(request.get_header_value("Cookie"), kCookie);
  if (id.empty())
    return std::nullopt;
  const std::optional<WebSession> session = sessions_.Use(id);
  if (!session)
    return std::nullopt;
  const std::optional<UserAccount> account = users_.Find(session->user);
  if (!account) {
    // Removed from the users file: every session of theirs ends.
    sessions_.CloseEvery(session->user);
    return std::nullopt;
  }
  // Role and companies come from the account just found, not from the time of sign-in.
  return SignedInUser{account->name, account->role, CompanyAccess::Parse(account->companies),
                      session->serial, id};
}

WebSignIn::Attempt WebSignIn::SignIn(const std::string& name, const std::string& password) {
  Attempt attempt;
  // Only ASCII letters are lowered, byte by byte and whatever the locale, so "ANA" and "ana" share
  // one failure count. The cut bounds the length of the keys in the lock table.
  for (const char c : name.substr(0, kMaxNameLength))
    attempt.name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  // Stands before the password check, so even the right password is refused while the lock lasts.
  if (locks_.Locked(attempt.name)) {
    attempt.outcome = Outcome::Locked;
    return attempt;
  }
  // A name over the limit must not sign in as the account named by its first 64 bytes, so its cut
  // form is not passed on. Authenticate is called all the same, and the failure counts against the
  // cut name.
  const std::optional<UserAccount> account = name.size() <= kMaxNameLength
                                                 ? users_.Authenticate(attempt.name, password)
                                                 : users_.Authenticate(std::string(), password);
  if (!account) {
    attempt.lockedNow = locks_.Failed(attempt.name);
    attempt.outcome = Outcome::Refused;
    return attempt;
  }
  // Clears the count, so only failures in a row add up to a lock.
  locks_.Succeeded(attempt.name);
  attempt.outcome = Outcome::SignedIn;
  attempt.sessionId = sessions_.Open(account->name);
  return attempt;
}

void WebSignIn::SignOut(const httplib::Request& request) {
  const std::string id = CookieValue(request.get_header_value("Cookie"), kCookie);
  if (!id.empty())
    sessions_.Close(id);
}

std::string WebSignIn::SessionCookie(const std::string& sessionId) const {
  return std::string(kCookie) + "=" + sessionId + "; Path=/; HttpOnly; SameSite=Strict" +
         (secure_ ? "; Secure" : "");
}

std::string WebSignIn::EndedSessionCookie() const {
  // Max-Age=0 makes the browser drop the cookie. Name and Path must stay the same as in
  // SessionCookie, or the browser would treat it as another cookie and keep the first.
  return std::string(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0" +
         (secure_ ? "; Secure" : "");
}

void RecordEvent(AuditTrail* trail, const httplib::Request& request, const std::string& event,
                 const std::optional<SignedInUser>& user, const nlohmann::ordered_json& details) {
  if (trail != nullptr)
    trail->Record(event, user ? user->name : std::string(), request.remote_addr, details);
}

}  // namespace nrw::app
