// The program's own messages (the host's, nrw's, the demo generator's) in the language of
// the run, from the gettext catalogues of the text domain "nrw". Messages are written in
// English in the code; the catalogues hold Portuguese (pt_BR) and English (en). A message
// with values is a fmt format text ("cannot write {}: {}"), so a translation may reorder
// them ("{1} ... {0}"). The report's own fixed texts are not translated.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>

namespace nrw {

// The catalogues are read from FOLDER/LANG/LC_MESSAGES/nrw.mo.
void SetMessageCatalogueFolder(const std::string& folder);

// Chooses the language of the process's messages for a BCP 47 tag: "pt-BR" (and any "pt")
// Portuguese, any other English. Called at start-up, before other threads run.
void SetMessageLanguage(std::string_view localeTag);

class MessageCatalogue;

// The calling thread's messages in the language of `localeTag` (as SetMessageLanguage reads
// it) while the object lives, whatever the process's language: a web request answered in its
// browser's language. Scopes nest; each ends on the thread that began it.
class ThreadMessageLanguage {
 public:
  explicit ThreadMessageLanguage(std::string_view localeTag);
  ~ThreadMessageLanguage();
  ThreadMessageLanguage(const ThreadMessageLanguage&) = delete;
  ThreadMessageLanguage& operator=(const ThreadMessageLanguage&) = delete;

 private:
  const MessageCatalogue* previous_;
};

// The message in the calling thread's language (see ThreadMessageLanguage), else the
// process's; the English text itself when no catalogue has it.
const char* Tr(const char* message);

// Tr, then the values put into it.
template <typename... Args>
std::string TrFormat(const char* message, Args&&... values) {
  return fmt::format(fmt::runtime(Tr(message)), std::forward<Args>(values)...);
}

}  // namespace nrw
