// The locales of requests, built once.
#include "app/WebLocales.h"

namespace nrw::app {

WebLocales::WebLocales(const std::string& fixed) : fixed_(fixed) {
  for (const std::string& tag :
       fixed.empty() ? std::vector<std::string>{"pt-BR", "en-US"} : std::vector{fixed}) {
    // Map elements stay in place as others are added, so this address remains valid for the
    // RequestLocale that keeps it.
    const WebTexts& texts = texts_.emplace(tag, TextsFor(tag)).first->second;
    locales_.emplace(tag, RequestLocale{LocaleSettings::FromTag(tag), &texts});
  }
}

const RequestLocale& WebLocales::Of(const httplib::Request& request) const {
  // The tag chosen must be one built above; at() throws otherwise.
  return locales_.at(ChooseLocale(fixed_, request.get_header_value("Accept-Language")));
}

}  // namespace nrw::app
