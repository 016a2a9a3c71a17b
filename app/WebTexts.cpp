// The front end's words and the choice of language.
#include "app/WebTexts.h"

#include "nrw/Messages.h"
#include "nrw/NameCompare.h"
#include "nrw/Strings.h"

#include <cstdlib>
#include <vector>

namespace nrw::app {
namespace {

// True when `tag` is the language `language` ("en", "en-US" for "en"; not "eng").
bool IsLanguage(std::string_view tag, std::string_view language) {
  // The length test comes first because the later ones rely on it: substr then covers the whole
  // language and tag[language.size()] is read only when the tag is longer. For "en", the tag
  // "en-US" has '-' at index 2 and passes, while "eng" has 'g' there and fails.
  return tag.size() >= language.size() && SameName(tag.substr(0, language.size()), language) &&
         (tag.size() == language.size() || tag[language.size()] == '-' ||
          tag[language.size()] == '_');
}

}  // namespace

WebTexts TextsFor(std::string_view localeTag) {
  // Any tag that is not English, an empty or unknown one included, gets the Portuguese words.
  const bool english = IsLanguage(localeTag, "en");
  // Set before the first Tr, so that the lookups below use the chosen language whatever the thread
  // used before. A Tr moved above this line would miss it.
  const ThreadMessageLanguage language(english ? "en-US" : "pt-BR");
  WebTexts texts;
  texts.lang = english ? "en-US" : "pt-BR";
  texts.run = Tr("Run");
  texts.cancel = Tr("Cancel");
  texts.cancelled = Tr("The run was cancelled.");
  texts.failed = Tr("The run failed: ");
  texts.running = Tr("Running…");
  // The {} places are left open here, to be filled when the text is shown with its numbers. The
  // same holds for the other texts with {} below.
  texts.statements = Tr("{} statements executed");
  texts.statementsOf = Tr("{} of {} statements executed");
  texts.rows = Tr("{} of {} rows printed");
  texts.download = Tr("Download");
  texts.newRun = Tr("New run");
  texts.presets = Tr("Presets");
  texts.presetName = Tr("Name");
  texts.savePreset = Tr("Save");
  texts.savePresetAs = Tr("Save as preset");
  texts.loadPreset = Tr("Load");
  texts.noPresets = Tr("No presets saved.");
  texts.presetSaved = Tr("Preset saved.");
  texts.busy =
      Tr("{} reports are already running, the most this server runs at once; try "
         "again when one ends.");
  texts.refused = Tr("The form was refused: see the messages next to its fields.");
  texts.notFound = Tr("There is nothing at this address.");
  texts.dateHint = Tr("date as {}");
  texts.noScript =
      Tr("This page needs JavaScript to show progress; reload it to see whether the run ended.");
  texts.noData = Tr("No data for the parameters given.");
  texts.signIn = Tr("Sign in");
  texts.signInHeading = Tr("Sign in to run the reports");
  texts.userName = Tr("User name");
  texts.password = Tr("Password");
  texts.signOut = Tr("Sign out");
  texts.signedInAs = Tr("Signed in as {}");
  texts.wrongSignIn = Tr("The name or the password is wrong.");
  texts.locked = Tr("Too many failed sign-ins with this name: try again in a minute.");
  texts.signedOut = Tr("You have signed out.");
  texts.yourCompanies = Tr("Your companies:");
  texts.audit = Tr("Audit trail");
  texts.auditTime = Tr("Time");
  texts.auditEvent = Tr("Event");
  texts.auditUser = Tr("User");
  texts.auditAddress = Tr("Address");
  texts.auditDetails = Tr("Details");
  texts.auditEmpty = Tr("The audit trail is empty.");
  return texts;
}

// A fixed tag is returned as it stands, even when it is neither of the two offered. Otherwise the
// header is walked once, keeping the best match so far: for "fr, en;q=0.8, pt;q=0.9", fr matches
// nothing, en is taken at 0.8, and pt replaces it at 0.9, giving pt-BR.
std::string ChooseLocale(const std::string& fixed, std::string_view acceptLanguage) {
  if (!fixed.empty())
    return fixed;
  std::string chosen = "pt-BR";
  // Starting at 0 with a strict comparison below means that a language sent with q=0 is not
  // chosen, and that of two with equal quality the one listed first wins.
  double best = 0;
  for (std::string_view entry : SplitByAny(acceptLanguage, ",")) {
    const std::vector<std::string_view> parts = SplitByAny(entry, ";");
    const std::string_view language = StripBlanks(parts[0]);
    // An entry without a q parameter counts as 1, the highest quality in HTTP.
    double quality = 1;
    for (size_t i = 1; i < parts.size(); ++i) {
      std::string_view parameter = StripBlanks(parts[i]);
      // strtod needs a terminated string, which a string_view does not promise, hence the copy.
      // Text that is no number reads as 0, so its entry is passed over.
      if (parameter.substr(0, 2) == "q=")
        quality = std::strtod(std::string(parameter.substr(2)).c_str(), nullptr);
    }
    const char* tag = nullptr;
    if (IsLanguage(language, "pt"))
      tag = "pt-BR";
    else if (IsLanguage(language, "en"))
      tag = "en-US";
    if (tag != nullptr && quality > best) {
      best = quality;
      chosen = tag;
    }
  }
  return chosen;
}

}  // namespace nrw::app
