// Message catalogues: the gettext files of the text domain "nrw", read through Boost.Locale's
// gettext reader, which keeps each language's catalogue in an object of its own. That lets a
// thread look its messages up in another language than the process's (a web request in its
// browser's language) without touching the process's state. Catalogues are loaded once per
// folder and language and kept for the life of the process, since Tr hands out pointers into
// them.
//
// The C library's own messages (strerror) still come from its catalogue through glibc's
// gettext. The machines have no system locales but C and POSIX, so that language is named by
// LANGUAGE under the C.UTF-8 locale (built into glibc), for the process as a whole.
#include "nrw/Messages.h"

#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include <atomic>
#include <deque>
#include <locale>
#include <mutex>

namespace nrw {

// One language's catalogue of the domain, as a locale holding Boost.Locale's message facet.
class MessageCatalogue {
 public:
  MessageCatalogue(std::string folder, bool portuguese)
      : folder_(std::move(folder)), portuguese_(portuguese) {
    boost::locale::gnu_gettext::messages_info info;
    info.language = portuguese ? "pt" : "en";
    info.country = portuguese ? "BR" : "";
    info.encoding = "UTF-8";
    info.paths = {folder_};
    info.domains = {boost::locale::gnu_gettext::messages_info::domain(kDomain)};
    try {
      locale_ = std::locale(std::locale::classic(),
                            boost::locale::gnu_gettext::create_messages_facet<char>(info));
      facet_ = &std::use_facet<boost::locale::message_format<char>>(locale_);
      domain_ = facet_->domain(kDomain);
    } catch (const std::exception&) {
      // A catalogue that cannot be read leaves the messages in English.
      facet_ = nullptr;
    }
  }

  bool Is(const std::string& folder, bool portuguese) const {
    return folder_ == folder && portuguese_ == portuguese;
  }

  const char* Find(const char* message) const {
    const char* found = facet_ != nullptr ? facet_->get(domain_, nullptr, message) : nullptr;
    return found != nullptr ? found : message;
  }

 private:
  static constexpr const char* kDomain = "nrw";

  std::string folder_;
  bool portuguese_;
  std::locale locale_;
  const boost::locale::message_format<char>* facet_ = nullptr;
  int domain_ = 0;
};

namespace {

constexpr const char* kDomain = "nrw";

bool IsPortuguese(std::string_view localeTag) {
  return localeTag.substr(0, 2) == "pt";
}

struct Catalogues {
  std::mutex mutex;
  std::string folder;  // empty: none set, messages stay in English
  bool portuguese = false;
  std::deque<MessageCatalogue> loaded;  // never shrinks: Tr's texts point into them
  std::atomic<const MessageCatalogue*> process = nullptr;
};

Catalogues& TheCatalogues() {
  static Catalogues catalogues;
  return catalogues;
}

thread_local const MessageCatalogue* threadCatalogue = nullptr;

// The catalogue of `portuguese` in the folder set; nullptr when none is set.
const MessageCatalogue* CatalogueLocked(Catalogues& catalogues, bool portuguese) {
  if (catalogues.folder.empty())
    return nullptr;
  for (const MessageCatalogue& catalogue : catalogues.loaded) {
    if (catalogue.Is(catalogues.folder, portuguese))
      return &catalogue;
  }
  return &catalogues.loaded.emplace_back(catalogues.folder, portuguese);
}

}  // namespace

void SetMessageCatalogueFolder(const std::string& folder) {
  Catalogues& catalogues = TheCatalogues();
  {
    const std::lock_guard lock(catalogues.mutex);
    catalogues.folder = folder;
    catalogues.process = CatalogueLocked(catalogues, catalogues.portuguese);
  }
  bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  // The system's own messages (strerror) come from the C library's catalogue, in the same
  // language; in UTF-8, not in the C locale's ASCII.
  bind_textdomain_codeset("libc", "UTF-8");
}

void SetMessageLanguage(std::string_view localeTag) {
  const bool portuguese = IsPortuguese(localeTag);
  Catalogues& catalogues = TheCatalogues();
  {
    const std::lock_guard lock(catalogues.mutex);
    catalogues.portuguese = portuguese;
    catalogues.process = CatalogueLocked(catalogues, portuguese);
  }
  // Once, at the start of the program, before any thread that could read the locale.
  setlocale(LC_MESSAGES, "C.UTF-8");                   // NOLINT(concurrency-mt-unsafe)
  setenv("LANGUAGE", portuguese ? "pt_BR" : "en", 1);  // NOLINT(concurrency-mt-unsafe)
  // Setting the domain again makes gettext drop its cached translations.
  textdomain(textdomain(nullptr));
}

ThreadMessageLanguage::ThreadMessageLanguage(std::string_view localeTag)
    : previous_(threadCatalogue) {
  Catalogues& catalogues = TheCatalogues();
  const std::lock_guard lock(catalogues.mutex);
  threadCatalogue = CatalogueLocked(catalogues, IsPortuguese(localeTag));
}

ThreadMessageLanguage::~ThreadMessageLanguage() {
  threadCatalogue = previous_;
}

const char* Tr(const char* message) {
  const MessageCatalogue* catalogue = threadCatalogue;
  if (catalogue == nullptr)
    catalogue = TheCatalogues().process.load();
  return catalogue != nullptr ? catalogue->Find(message) : message;
}

}  // namespace nrw
