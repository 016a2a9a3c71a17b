// Replacing what cannot be printed: one pass over the text, decoding each UTF-8 sequence.
#include "render/CleanText.h"

#include "nrw/Utf8.h"

namespace nrw::render {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

void AppendCleanText(std::string& out, std::string_view text) {
  while (!text.empty()) {
    // Printable ASCII, most of any text, goes over as it is.
    size_t plain = 0;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F)
      ++plain;
    out.append(text.substr(0, plain));
    text.remove_prefix(plain);
    if (text.empty())
      break;
    char32_t codePoint = 0;
    const size_t length = DecodeUtf8(text, codePoint);
    if (length == 0) {
      out += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    if (codePoint == '\t')
      out += ' ';
    else if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F))
      out += kReplacement;
    else
      out.append(text.substr(0, length));
    text.remove_prefix(length);
  }
}

std::string CleanText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  AppendCleanText(clean, text);
  return clean;
}

}  // namespace nrw::render
