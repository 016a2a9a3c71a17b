// Code point counting and the well-formedness check of UTF-8 text.
#include "nrw/Utf8.h"

namespace nrw {
namespace {

// Counting skips continuation bytes (10xxxxxx), while validation decodes one sequence at a time.
// DecodeUtf8 returns the number of bytes used, or 0 for empty or malformed text, and IsValidUtf8
// drops that many until nothing is left or a decode fails.
bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

size_t CountCodePoints(std::string_view text) {
  size_t count = 0;
  for (const char c : text)
    count += !IsContinuation(static_cast<unsigned char>(c));
  return count;
}

size_t DecodeUtf8(std::string_view text, char32_t& codePoint) {
  if (text.empty())
    return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t length = 0;
  char32_t value = 0, minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, which would otherwise read past the end of a cut-off sequence.
  if (text.size() < length)
    return 0;
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i)))
      return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0, below the
  // two-byte minimum 0x80.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  codePoint = value;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  char32_t codePoint = 0;
  while (!text.empty()) {
    const size_t length = DecodeUtf8(text, codePoint);
    if (length == 0)
      return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace nrw
