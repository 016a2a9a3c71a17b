// The locales a web request can be answered in: the server's fixed one (--locale), or else
// the one its browser's Accept-Language header chooses (pt-BR or en-US). Each is built once,
// when the server starts. While a request is answered, its locale and the language of the
// program's messages are the ones of its connection's thread.
#pragma once

#include <httplib.h>

#include <map>
#include <string>

#include "app/WebConnections.h"
#include "app/WebTexts.h"
#include "nrw/Locale.h"
#include "nrw/Messages.h"

namespace nrw::app {

struct RequestLocale {
  LocaleSettings settings;  // its tag names the language of messages too
  const WebTexts* texts;    // owned by the WebLocales
};

class WebLocales {
 public:
  // `fixed`: a locale tag checked by the caller, or empty. The words come from the message
  // catalogue, which must be chosen before.
  explicit WebLocales(const std::string& fixed);
  WebLocales(const WebLocales&) = delete;
  WebLocales& operator=(const WebLocales&) = delete;

  const RequestLocale& Of(const httplib::Request& request) const;

 private:
  std::string fixed_;
  std::map<std::string, WebTexts> texts_;
  std::map<std::string, RequestLocale> locales_;
};

// The request's locale and message language on the thread that answers it.
class RequestLanguageScope : public RequestScope {
 public:
  explicit RequestLanguageScope(const RequestLocale& locale)
      : locale_(locale.settings), messages_(locale.settings.tag) {}

 private:
  ThreadLocaleScope locale_;
  ThreadMessageLanguage messages_;
};

}  // namespace nrw::app
