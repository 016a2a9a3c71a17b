// The locales of requests, built once.
#include "app/WebLocales.h"

namespace nrw::app {

WebLocales::WebLocales(const std::string& fixed) : fixed_(fixed) {
  for (const std::string& tag :
       fixed.empty() ? std::vector<std::string>{"pt-BR", "en-US"} : std::vector{fixed})
    locales_.emplace(tag, RequestLocale{LocaleSettings::FromTag(tag), &TextsFor(tag)});
}

const RequestLocale& WebLocales::Of(const httplib::Request& request) const {
  return locales_.at(ChooseLocale(fixed_, request.get_header_value("Accept-Language")));
}

}  // namespace nrw::app
