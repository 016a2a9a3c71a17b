// The host's locale settings: decimal and thousands separators, month names and the short
// date format. They come from ICU, so any locale works on a machine that has none installed.
#pragma once

#include <array>
#include <string>

#include "nrw/DateTime.h"

namespace nrw {

struct LocaleSettings {
  std::string tag;                              // "pt-BR", "en-US"
  std::string decimalSeparator;                 // UTF-8; "," for pt-BR
  std::string thousandSeparator;                // UTF-8; "." for pt-BR
  std::array<std::string, 12> longMonthNames;   // "janeiro" .. "dezembro"
  std::array<std::string, 12> shortMonthNames;  // "jan." ..
  // Short date format with the tokens d, dd, m, mm, yy, yyyy and a separator character,
  // e.g. "dd/mm/yyyy" (pt-BR) or "m/d/yyyy" (en-US).
  std::string shortDateFormat;
  std::string dateSeparator;  // "/"

  // Settings for a BCP 47 tag, from ICU's data. Raises Exception for a tag ICU does not know.
  static LocaleSettings FromTag(const std::string& tag);
};

// The settings in force for the process (pt-BR until the host sets others).
const LocaleSettings& CurrentLocale();
void SetCurrentLocale(const LocaleSettings& settings);

// Long name of calendar month 1..12 in the given settings.
const std::string& LongMonthName(int month, const LocaleSettings& settings = CurrentLocale());

// Short date text of a date-time ("31/01/2024" in pt-BR).
std::string DateToStr(TDateTime value, const LocaleSettings& settings = CurrentLocale());
// Strict: raises EConvertError for text that is not a date in the short date format.
TDateTime StrToDate(const std::string& text, const LocaleSettings& settings = CurrentLocale());
// Lenient: `fallback` for empty or invalid text.
TDateTime StrToDateDef(const std::string& text, TDateTime fallback,
                       const LocaleSettings& settings = CurrentLocale());

}  // namespace nrw
