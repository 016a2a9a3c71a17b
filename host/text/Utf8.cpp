// Code point counting and the well-formedness check of UTF-8 text.
#include "text/Utf8.h"

namespace nrw {
namespace {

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

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > text.size())
      return false;
    for (size_t k = 1; k < length; ++k) {
      if (!IsContinuation(static_cast<unsigned char>(text[i + k])))
        return false;
    }
    i += length;
  }
  return true;
}

}  // namespace nrw
