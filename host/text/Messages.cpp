// Message catalogues through glibc's gettext. The machines have no system locales but C and
// POSIX, so the language is not taken from the process locale: messages are looked up under
// the C.UTF-8 locale (built into glibc) with LANGUAGE naming the catalogue, and every change
// of language tells gettext to forget the translations it has already looked up.
#include "nrw/Messages.h"

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

namespace nrw {
namespace {

constexpr const char* kDomain = "nrw";

}  // namespace

void SetMessageCatalogueFolder(const std::string& folder) {
  bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  // The system's own messages (strerror) come from the C library's catalogue, in the same
  // language; in UTF-8, not in the C locale's ASCII.
  bind_textdomain_codeset("libc", "UTF-8");
}

void SetMessageLanguage(std::string_view localeTag) {
  const bool portuguese = localeTag.substr(0, 2) == "pt";
  // Once, at the start of the program, before any thread that could read the locale.
  setlocale(LC_MESSAGES, "C.UTF-8");                   // NOLINT(concurrency-mt-unsafe)
  setenv("LANGUAGE", portuguese ? "pt_BR" : "en", 1);  // NOLINT(concurrency-mt-unsafe)
  // Setting the domain again makes gettext drop its cached translations.
  textdomain(textdomain(nullptr));
}

const char* Tr(const char* message) {
  return dgettext(kDomain, message);
}

}  // namespace nrw
