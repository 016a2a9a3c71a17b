// Exact text and double conversions of hundredths-based decimals.
#include "text/DecimalText.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"

namespace nrw::decimal {
namespace {

[[noreturn]] void ThrowTooManyDigits(std::string_view text, std::string_view fieldName) {
  throw Exception(
      TrFormat("Value {} exceeds the 18 digits (2 decimals) of field '{}'", text, fieldName));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string FormatHundredths(int64_t hundredths) {
  // Magnitude as unsigned so that the most negative value does not overflow.
  const bool negative = hundredths < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
  std::string text = std::to_string(magnitude / 100);
  const unsigned cents = static_cast<unsigned>(magnitude % 100);
  text += '.';
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  if (negative)
    text.insert(text.begin(), '-');
  return text;
}

int64_t ParseHundredths(std::string_view text, std::string_view fieldName) {
  const std::string_view body = StripBlanks(text);

  size_t i = 0;
  bool negative = false;
  if (i < body.size() && (body[i] == '-' || body[i] == '+'))
    negative = body[i++] == '-';

  uint64_t whole = 0;
  int significant = 0, digits = 0;
  for (; i < body.size() && IsDigit(body[i]); ++i, ++digits) {
    if (whole == 0 && body[i] == '0')
      continue;  // leading zeros are not significant
    if (++significant > 16)
      ThrowTooManyDigits(body, fieldName);
    whole = whole * 10 + static_cast<uint64_t>(body[i] - '0');
  }

  // The first two fraction digits are the cents; the third decides the rounding, half away
  // from zero, whatever follows it.
  unsigned fraction[3] = {0, 0, 0};
  if (i < body.size() && body[i] == '.') {
    ++i;
    for (int place = 0; i < body.size() && IsDigit(body[i]); ++i, ++place, ++digits) {
      if (place < 3)
        fraction[place] = static_cast<unsigned>(body[i] - '0');
    }
  }
  if (i != body.size() || digits == 0)
    throw EConvertError(TrFormat("'{}' is not a valid decimal value", text));

  uint64_t magnitude = whole * 100 + fraction[0] * 10 + fraction[1] + (fraction[2] >= 5 ? 1 : 0);
  if (magnitude > static_cast<uint64_t>(kMaxHundredths))
    ThrowTooManyDigits(body, fieldName);
  const int64_t value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

int64_t HundredthsFromDouble(double value, std::string_view fieldName) {
  if (!std::isfinite(value))
    throw Exception(TrFormat("Value is not a finite number for field '{}'", fieldName));
  // The shortest fixed-notation text that reads back as `value`; beyond 1e17 it cannot fit
  // 18 digits anyway, so such values are refused before formatting hundreds of digits.
  if (std::fabs(value) >= 1e17) {
    char big[32];
    const auto result = std::to_chars(big, big + sizeof big, value);
    ThrowTooManyDigits(std::string_view(big, result.ptr - big), fieldName);
  }
  // A whole number (counts, most figures) up to 2^53, where every whole number still has a
  // double of its own, is its own text: no rounding to decide, and its 16 digits fit.
  if (value == std::trunc(value) && std::fabs(value) <= 9007199254740992.0)
    return static_cast<int64_t>(value) * 100;
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc())
    throw Exception(TrFormat("Value cannot be converted for field '{}'", fieldName));
  return ParseHundredths(std::string_view(buffer, result.ptr - buffer), fieldName);
}

int64_t HundredthsFromWhole(int64_t whole, std::string_view fieldName) {
  if (whole > kMaxHundredths / 100 || whole < -(kMaxHundredths / 100))
    ThrowTooManyDigits(std::to_string(whole), fieldName);
  return whole * 100;
}

void CheckHundredths(int64_t hundredths, std::string_view fieldName) {
  if (hundredths > kMaxHundredths || hundredths < -kMaxHundredths)
    ThrowTooManyDigits(FormatHundredths(hundredths), fieldName);
}

}  // namespace nrw::decimal
