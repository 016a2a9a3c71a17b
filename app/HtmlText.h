// Text made safe for HTML: every character with a meaning in markup or in a quoted
// attribute becomes its character reference, so text from the database or a request is
// shown, never read as markup.
#pragma once

#include <string>
#include <string_view>

namespace nrw::app {

inline std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace nrw::app
