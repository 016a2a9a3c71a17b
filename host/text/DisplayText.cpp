// Escaping and shortening text for display.
#include "nrw/DisplayText.h"

#include <fmt/format.h>

namespace nrw {
namespace {

// Length of the valid UTF-8 sequence at text[i], 0 when there is none. Overlong forms and
// surrogates are not valid.
size_t SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80)
    return 1;
  size_t length = 0;
  // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  char32_t min = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size())
    return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80)
      return 0;
    // Each continuation byte adds six bits: E2 82 AC builds up 0x2, 0x82 and then 0x20AC.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

// The code point of a two-byte sequence (C1 controls are U+0080 to U+009F).
char32_t TwoByteCode(std::string_view text, size_t i) {
  return ((static_cast<unsigned char>(text[i]) & 0x1F) << 6) |
         (static_cast<unsigned char>(text[i + 1]) & 0x3F);
}

}  // namespace

// Makes control characters and invalid bytes visible and leaves the rest as it is. Backslashes
// already in the text are not doubled, so the result is for display and cannot be reliably turned
// back.
std::string EscapeControls(std::string_view text, bool keepLineBreaks) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = SequenceLength(text, i);
    if (length == 0) {
      shown += fmt::format("\\x{:02X}", c);
      // Stepping a single byte lets a valid sequence right after a broken one still be recognised.
      ++i;
      continue;
    }
    if (length == 1 && (c < 0x20 || c == 0x7F)) {
      if (c == '\n')
        shown += keepLineBreaks ? "\n" : "\\n";
      else if (c == '\t')
        shown += "\\t";
      else if (c == '\r')
        shown += "\\r";
      else
        shown += fmt::format("\\x{:02X}", c);
    } else if (length == 2 && TwoByteCode(text, i) < 0xA0) {
      shown += fmt::format("\\x{:02X}", static_cast<unsigned>(TwoByteCode(text, i)));
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  return shown;
}

// Escapes first and counts afterwards, so an escape such as \x07 uses four of the maxCodePoints.
// The ellipsis comes on top of that limit.
std::string ShownValue(std::string_view text, size_t maxCodePoints) {
  std::string shown = EscapeControls(text);
  size_t codePoints = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Continuation bytes are not counted, so a cut falls on the start of a sequence and does not
    // split a character.
    if ((static_cast<unsigned char>(shown[i]) & 0xC0) == 0x80)
      continue;
    // Tested on meeting one more code point, so text of exactly maxCodePoints is returned whole.
    if (codePoints == maxCodePoints) {
      shown.resize(i);
      return shown + "…";
    }
    ++codePoints;
  }
  return shown;
}

}  // namespace nrw
