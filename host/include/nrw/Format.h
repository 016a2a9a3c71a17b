// Number masks of the host, integer conversion and the hours rendering.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nrw/Locale.h"

namespace nrw {

// Formats `value` with a number mask: '0' a digit always written, '#' a digit written when
// significant, '.' the decimal point, ',' anywhere in the integer part turns on thousands
// grouping every three digits. The integer part has at least as many digits as there are
// placeholders from the leftmost '0' to the point, and more when the value needs them; the
// decimals are the placeholders after the point, trailing zeros dropped down to the rightmost
// '0' (a mask without '.' writes a whole number). Rounds half away from zero at the mask's
// last decimal, on the shortest decimal text that reads back as the same double, so 1.005
// gives "1,01" and 2.5 with "00" gives "03"; the result is as exact as that text, which
// holds up to 15 to 17 significant digits (a double's precision). A value that rounds to
// zero has no minus sign; other negative values get a leading '-'. Separators are those of
// `settings` (UTF-8, possibly several bytes). NaN and infinities give "NAN", "INF", "-INF".
// Raises Exception for a mask with any other character, two points, a ',' after the point
// or no placeholder.
// pt-BR: "##0.00": 1234.5 -> "1234,50"; "##,###,###,##0.00": 1234567.891 -> "1.234.567,89";
// "00": 5 -> "05", 123 -> "123"; "0000": 7 -> "0007".
std::string FormatFloat(std::string_view mask, double value,
                        const LocaleSettings& settings = CurrentLocale());

// Text of a whole number of hours as a payroll analyst reads a duration: the hours written
// with `hoursMask`, ':' and the minutes (always 0 here) written with `minutesMask` but never
// with fewer than two digits. FormatTime(8, "00", "0") is "08:00", 123 gives "123:00", -5
// gives "-05:00". Both masks take '0', '#' and ',' only (the current locale's thousands
// separator); anything else raises Exception.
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
