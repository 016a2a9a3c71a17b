// Number masks of the host ('0', '#', '.', ',') and the hours text built on them. A double is
// rounded on its shortest round-trip decimal form (std::to_chars), digit by digit, so what
// is rounded is the number the user sees (1.005 -> "1,01"), never its binary neighbour.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "nrw/Exception.h"
#include "nrw/Format.h"
#include "nrw/Messages.h"

namespace nrw {
namespace {

struct NumberMask {
  int minIntegerDigits = 0;  // placeholders from the leftmost '0' to the decimal point
  int maxDecimals = 0;       // placeholders after the decimal point
  int minDecimals = 0;       // up to the rightmost '0' after the decimal point
  bool grouping = false;     // a ',' in the integer part
};

[[noreturn]] void RejectMask(std::string_view mask, std::string_view why) {
  throw Exception(TrFormat("Unsupported number mask '{}': {}", mask, why));
}

NumberMask ParseMask(std::string_view mask) {
  NumberMask parsed;
  bool inFraction = false, anyPlaceholder = false, zeroSeen = false;
  int integerPlaceholders = 0;
  for (const char c : mask) {
    switch (c) {
      case '0':
      case '#':
        anyPlaceholder = true;
        if (inFraction) {
          ++parsed.maxDecimals;
          if (c == '0')
            parsed.minDecimals = parsed.maxDecimals;
        } else {
          if (c == '0')
            zeroSeen = true;
          if (zeroSeen)
            ++integerPlaceholders;
        }
        break;
      case '.':
        if (inFraction)
          RejectMask(mask, "more than one decimal point");
        inFraction = true;
        break;
      case ',':
        if (inFraction)
          RejectMask(mask, "thousands separator after the decimal point");
        parsed.grouping = true;
        break;
      default:
        RejectMask(mask, std::string("unsupported character '") + c + "'");
    }
  }
  if (!anyPlaceholder)
    RejectMask(mask, "no digit placeholder");
  parsed.minIntegerDigits = integerPlaceholders;
  return parsed;
}

// Writes the integer digits (no leading zeros; may be empty) and the decimals (exactly
// mask.maxDecimals of them) of a rounded magnitude under the mask.
std::string Compose(bool negative, std::string integerDigits, std::string decimals,
                    const NumberMask& mask, const LocaleSettings& settings) {
  const bool zero = integerDigits.find_first_not_of('0') == std::string::npos &&
                    decimals.find_first_not_of('0') == std::string::npos;
  const size_t firstSignificant = integerDigits.find_first_not_of('0');
  integerDigits.erase(
      0, firstSignificant == std::string::npos ? integerDigits.size() : firstSignificant);
  if (integerDigits.size() < static_cast<size_t>(mask.minIntegerDigits))
    integerDigits.insert(0, mask.minIntegerDigits - integerDigits.size(), '0');
  while (decimals.size() > static_cast<size_t>(mask.minDecimals) && decimals.back() == '0')
    decimals.pop_back();

  std::string text;
  if (negative && !zero)
    text += '-';
  for (size_t i = 0; i < integerDigits.size(); ++i) {
    if (mask.grouping && i > 0 && (integerDigits.size() - i) % 3 == 0)
      text += settings.thousandSeparator;
    text += integerDigits[i];
  }
  if (!decimals.empty())
    text += settings.decimalSeparator + decimals;
  return text;
}

}  // namespace

std::string FormatFloat(std::string_view maskText, double value, const LocaleSettings& settings) {
  const NumberMask mask = ParseMask(maskText);
  if (std::isnan(value))
    return "NAN";
  if (std::isinf(value))
    return value < 0 ? "-INF" : "INF";

  // Shortest round-trip form "d.ddde+XX": the significant digits and the count of digits
  // before the decimal point.
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                          std::chars_format::scientific);
  if (error != std::errc())
    throw Exception(Tr("Cannot format the number"));
  const std::string_view scientific(buffer, end - buffer);
  const size_t exponentAt = scientific.find('e');
  std::string significant;
  for (const char c : scientific.substr(0, exponentAt))
    if (c != '.')
      significant += c;
  int exponent = 0;
  const std::string_view exponentText = scientific.substr(exponentAt + 1);
  std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                  exponentText.data() + exponentText.size(), exponent);
  const int pointAt = exponent + 1;  // digits of `significant` before the decimal point

  // Fixed digits from the highest integer place (at least the units) down to the last
  // decimal of the mask; digit k stands for 10^(pointAt - 1 - k) in `significant`.
  const int highestPlace = std::max(pointAt, 1) - 1;
  const auto digitAt = [&](int place) {
    const int index = pointAt - 1 - place;
    return index >= 0 && index < static_cast<int>(significant.size()) ? significant[index] : '0';
  };
  std::string fixed;
  for (int place = highestPlace; place >= -mask.maxDecimals; --place)
    fixed += digitAt(place);
  // Half away from zero: the magnitude goes up when the first dropped digit is 5 or more.
  if (digitAt(-mask.maxDecimals - 1) >= '5') {
    size_t i = fixed.size();
    while (i > 0 && fixed[i - 1] == '9')
      fixed[--i] = '0';
    if (i == 0)
      fixed.insert(0, 1, '1');
    else
      ++fixed[i - 1];
  }
  const size_t integerCount = fixed.size() - mask.maxDecimals;
  return Compose(value < 0, fixed.substr(0, integerCount), fixed.substr(integerCount), mask,
                 settings);
}

std::string FormatTime(int64_t hours, std::string_view hoursMask, std::string_view minutesMask) {
  const NumberMask hoursParsed = ParseMask(hoursMask);
  NumberMask minutesParsed = ParseMask(minutesMask);
  if (hoursParsed.maxDecimals > 0 || minutesParsed.maxDecimals > 0)
    RejectMask(hoursParsed.maxDecimals > 0 ? hoursMask : minutesMask,
               "an hours or minutes mask has no decimals");
  minutesParsed.minIntegerDigits = std::max(minutesParsed.minIntegerDigits, 2);

  // The magnitude as unsigned, so the lowest int64_t has one too.
  const uint64_t magnitude = hours < 0 ? 0 - static_cast<uint64_t>(hours) : hours;
  const LocaleSettings& settings = CurrentLocale();
  return Compose(hours < 0, std::to_string(magnitude), {}, hoursParsed, settings) + ":" +
         Compose(false, "0", {}, minutesParsed, settings);
}

}  // namespace nrw
