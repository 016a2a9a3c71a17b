// Sign-in, sign-out and the audit page over HTTP.
#include "app/WebUserRoutes.h"

#include "app/WebPages.h"
#include "app/WebRefusal.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

using httplib::Request;
using httplib::Response;

// Answers the requests for the sign-in page, its posted form, sign-out and the audit page.
// Handlers get the user or the posted fields from the admission object, let WebSignIn open or end
// the session, record the event and then redirect or render a page. Both posting handlers call
// PostedFields before they touch a session. The audit trail is a pointer that may be null, and
// then nothing is recorded. Texts are looked up per request, since the language can differ between
// browsers.
std::string Field(const FormFields& fields, const std::string& name) {
  for (const auto& [field, value] : fields) {
    if (field == name)
      return value;
  }
  // A field that was not posted reads as empty, the same as one left blank.
  return {};
}

}  // namespace

WebUserRoutes::WebUserRoutes(const WebLocales& locales, const WebAdmission& admission,
                             WebSignIn& signIn, AuditTrail* audit)
    : locales_(locales), admission_(admission), signIn_(signIn), audit_(audit) {}

// Shared by the first showing and by failed attempts, which pass the name back so that it need not
// be typed again.
void WebUserRoutes::SendSignIn(const Request& request, Response& response, int status,
                               const std::string& name, const std::string& notice) const {
  const WebTexts& texts = *locales_.Of(request).texts;
  SignInPage page;
  page.title = texts.signIn;
  page.csrf = admission_.CsrfField(request, response);
  page.name = name;
  page.notice = notice;
  response.status = status;
  response.set_content(RenderSignInPage(texts, page), kHtmlType);
}

void WebUserRoutes::ShowSignIn(const Request& request, Response& response) const {
  if (admission_.User(request)) {
    // 303 makes the browser fetch the target with GET, also after a posted form.
    response.set_redirect("/", 303);
    return;
  }
  // The "out" parameter comes from the redirect at the end of SignOut.
  SendSignIn(request, response, 200, {},
             request.has_param("out") ? locales_.Of(request).texts->signedOut : std::string());
}

void WebUserRoutes::SignIn(const Request& request, std::string_view body,
                           Response& response) const {
  const FormFields fields = admission_.PostedFields(request, body);
  const std::string name = Field(fields, "name");
  const WebSignIn::Attempt attempt = signIn_.SignIn(name, Field(fields, "password"));
  const WebTexts& texts = *locales_.Of(request).texts;
  switch (attempt.outcome) {
    case WebSignIn::Outcome::SignedIn: {
      // The cookie travels with the redirect, so the browser already sends it when it asks for
      // "/".
      response.set_header("Set-Cookie", signIn_.SessionCookie(attempt.sessionId));
      if (audit_ != nullptr)
        audit_->Record("sign-in", attempt.name, request.remote_addr);
      response.set_redirect("/", 303);
      return;
    }
    // No password was checked in this case, hence 429 (too many requests) and not 401.
    case WebSignIn::Outcome::Locked:
      RecordEvent(audit_, request, "sign-in-failed", std::nullopt,
                  {{"name", attempt.name}, {"reason", "locked"}});
      // The page shows the name as typed, while the audit trail gets attempt.name, lowered and
      // cut.
      SendSignIn(request, response, 429, name, texts.locked);
      return;
    case WebSignIn::Outcome::Refused:
      RecordEvent(
          audit_, request, "sign-in-failed", std::nullopt,
          {{"name", attempt.name},
           {"reason", attempt.lockedNow ? "wrong password; name locked" : "wrong password"}});
      // The failure that sets the lock was still a checked password, so it answers 401 but already
      // shows the lock message. The next try within the minute gets 429.
      SendSignIn(request, response, 401, name,
                 attempt.lockedNow ? texts.locked : texts.wrongSignIn);
      return;
  }
}

void WebUserRoutes::SignOut(const Request& request, std::string_view body,
                            Response& response) const {
  // Read before the session ends; afterwards the request would name no user and the event would be
  // recorded without one.
  const std::optional<SignedInUser> user = admission_.User(request);
  // The fields themselves are not used. The call stands ahead of SignOut so that, if it throws,
  // the session stays open and no sign-out is recorded.
  admission_.PostedFields(request, body);
  signIn_.SignOut(request);
  RecordEvent(audit_, request, "sign-out", user);
  response.set_header("Set-Cookie", signIn_.EndedSessionCookie());
  response.set_redirect("/signin?out=1", 303);
}

void WebUserRoutes::ShowAudit(const Request& request, Response& response) const {
  const std::optional<SignedInUser> user = admission_.User(request);
  // The test for no user comes first, since user->role may be read only when there is one. Both
  // cases are recorded, the first with an empty user name.
  if (!user || user->role != UserRole::Administrador) {
    RecordEvent(audit_, request, "refused", user,
                {{"reason", "the audit trail is for administradores"}});
    throw HttpRefusal(403, Tr("only an administrador sees the audit trail"));
  }
  const WebTexts& texts = *locales_.Of(request).texts;
  AuditPage page;
  page.title = texts.audit;
  page.user = PageUser{user->name, true, admission_.CsrfField(request, response)};
  // Without a trail the entries stay empty and the page is still shown.
  if (audit_ != nullptr)
    page.entries = audit_->Last();
  response.set_content(RenderAuditPage(texts, page), kHtmlType);
}

}  // namespace nrw::app
