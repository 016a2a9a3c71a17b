// Whole numbers from text: strict (EConvertError) and with a fallback.
#include <charconv>
#include <climits>

#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Format.h"
#include "nrw/Messages.h"

namespace nrw {
namespace {

bool TryStrToInt(const std::string& text, int& value) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
    ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
    --end;
  if (begin < end && text[begin] == '+')
    ++begin;
  if (begin == end)
    return false;
  const auto [ptr, error] = std::from_chars(text.data() + begin, text.data() + end, value);
  return error == std::errc() && ptr == text.data() + end;
}

}  // namespace

int StrToInt(const std::string& text) {
  int value = 0;
  if (!TryStrToInt(text, value))
    throw EConvertError(TrFormat("'{}' is not a valid integer value", ShownValue(text)));
  return value;
}

int StrToIntDef(const std::string& text, int fallback) {
  int value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

}  // namespace nrw
