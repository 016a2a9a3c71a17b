// The web front end's own words, from the message catalogue, in the languages it offers
// (pt-BR and en-US), and the choice of one from --locale or a browser's Accept-Language
// header. The report's own texts (captions, the report) are the report's and are not
// translated; its refusals are, where known (ReportMessages.h).
#pragma once

#include <string>
#include <string_view>

namespace nrw::app {

struct WebTexts {
  std::string lang;  // the page's lang attribute
  std::string run;
  std::string cancel;
  std::string cancelled;
  std::string failed;
  std::string running;
  std::string statements;    // "{} statements executed"
  std::string statementsOf;  // "{} of {} statements executed"
  std::string rows;          // "{} of {} rows printed"
  std::string download;
  std::string newRun;
  std::string presets;
  std::string presetName;
  std::string savePreset;
  std::string savePresetAs;
  std::string loadPreset;
  std::string noPresets;
  std::string presetSaved;
  std::string busy;  // "{} reports are running ..."
  std::string refused;
  std::string notFound;
  std::string dateHint;  // "date as {}"
  std::string noScript;
  std::string noData;  // a finished run that printed nothing
  // Sign-in and the audit trail.
  std::string signIn;
  std::string signInHeading;
  std::string userName;
  std::string password;
  std::string signOut;
  std::string signedInAs;  // "Signed in as {}"
  std::string wrongSignIn;
  std::string locked;
  std::string signedOut;
  std::string yourCompanies;
  std::string audit;
  std::string auditTime;
  std::string auditEvent;
  std::string auditUser;
  std::string auditAddress;
  std::string auditDetails;
  std::string auditEmpty;
};

// The words in the language of `localeTag`, read from the catalogue now.
WebTexts TextsFor(std::string_view localeTag);

// The locale tag for a request: `fixed` when not empty, else the first language of
// `acceptLanguage` (by quality) that is Portuguese or English, else pt-BR.
std::string ChooseLocale(const std::string& fixed, std::string_view acceptLanguage);

}  // namespace nrw::app
