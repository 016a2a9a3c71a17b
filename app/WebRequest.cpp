// Form bodies, cookies and secrets.
#include "app/WebRequest.h"

#include <arpa/inet.h>  // inet_pton

#include "nrw/Strings.h"
#include "nrw/Utf8.h"

namespace nrw::app {
namespace {

// Takes form bodies and Cookie headers apart and checks secrets and host names, keeping no state.
// ParseFormBody cuts a body at its separators before Decode undoes the escapes, so an escaped & or
// = stays inside its field; HexValue gives Decode one hex digit, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Decode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c == '%') {
      // An escape cut short by the end of the text gives -1 here, so "%4" refuses the whole text;
      // "%41" gives 4 * 16 + 1 = 65, "A".
      const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0)
        return std::nullopt;
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += c;
    }
  }
  // Checked once all is decoded, since one character may span several escapes, as in "%C3%A9".
  if (!IsValidUtf8(decoded))
    return std::nullopt;
  return decoded;
}

}  // namespace

std::optional<FormFields> ParseFormBody(std::string_view body, size_t maxFields) {
  FormFields fields;
  if (body.empty())
    return fields;
  for (std::string_view pair : SplitByAny(body, "&")) {
    if (pair.empty())
      continue;
    // Empty pairs were skipped above and do not count towards the limit.
    if (fields.size() == maxFields)
      return std::nullopt;
    const size_t equals = pair.find('=');
    std::optional<std::string> name = Decode(pair.substr(0, equals));
    // Without '=' the value is empty; later '=' signs belong to it.
    std::optional<std::string> value =
        Decode(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1));
    if (!name || !value || name->empty())
      return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
  }
  return fields;
}

std::string CookieValue(std::string_view header, std::string_view name) {
  for (std::string_view cookie : SplitByAny(header, ";")) {
    cookie = StripBlanks(cookie);
    const size_t equals = cookie.find('=');
    if (equals != std::string_view::npos && cookie.substr(0, equals) == name)
      return std::string(cookie.substr(equals + 1));
  }
  return {};
}

bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i)
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1")
    return true;
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1)
    return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace nrw::app
