// Number masks of the host, integer conversion and the hours rendering.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nrw/Locale.h"

namespace nrw {

// Formats `value` with a number mask: '0' a digit always written, '#' a digit written when
// significant, '.' the decimal point, ',' anywhere in the integer part turns on thousands
// grouping. Rounds half away from zero at the mask's last decimal. Separators are those
// of `settings`. "##0.00": 1234.5 -> "1234,50"; "##,###,###,##0.00" -> "1.234,50";
// "00": 5 -> "05"; "0000": 7 -> "0007"; negative values get a leading '-'.
std::string FormatFloat(std::string_view mask, double value,
                        const LocaleSettings& settings = CurrentLocale());

// Text of a whole number of hours for an hours cell (see the implementation for the form).
std::string FormatTime(int64_t hours, std::string_view hoursMask, std::string_view minutesMask);

// Strict conversion of a whole number (blanks around it allowed); raises EConvertError
// with the message "'<text>' is not a valid integer value".
int StrToInt(const std::string& text);
// Lenient: `fallback` for empty or invalid text.
int StrToIntDef(const std::string& text, int fallback);

// Adds `step` to `value` and returns the value before the step.
inline int iinc(int& value, int step = 1) {
  const int before = value;
  value += step;
  return before;
}

}  // namespace nrw
