// Whole numbers from text: strict (EConvertError) and with a fallback.
#include <charconv>
#include <climits>

#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Format.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"

namespace nrw {
namespace {

// Both conversions share one parser: blanks are stripped, one leading '+' is dropped, and
// from_chars must use up the rest, so "12a" fails. StrToInt turns a failure into EConvertError,
// while StrToIntDef returns the fallback.
bool TryStrToInt(const std::string& text, int& value) {
  std::string_view digits = StripBlanks(text);
  // from_chars accepts a minus sign but no plus.
  if (!digits.empty() && digits.front() == '+')
    digits.remove_prefix(1);
  if (digits.empty())
    return false;
  const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && ptr == digits.data() + digits.size();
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
