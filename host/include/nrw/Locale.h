// The host's locale settings: decimal and thousands separators, month names and the short
// date format. They come from ICU, so any locale works on a machine that has none installed.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

  // Settings for a BCP 47 tag ("pt-BR", "en-US"), from ICU's data. Raises Exception for an
  // ill-formed tag or one whose language and region ICU has no data for.
  static LocaleSettings FromTag(const std::string& tag);
};

// The host's short date format for an ICU date pattern (UTF-8): "dd/MM/y" -> "dd/mm/yyyy",
// "M/d/yy" -> "m/d/yyyy". The year is always widened to four digits, quoted text and text
// before the first or after the last field are dropped, and the separator is the text between
// the first two fields without blanks (a single blank if that leaves nothing). Raises
// Exception for a pattern without exactly one day, one month and one year field.
std::string ShortDateFormatFromPattern(std::string_view icuPattern);

// The settings in force for the process (pt-BR until the host sets others). The host sets
// them once at start-up, before any other thread formats; the reference stays valid, but its
// contents change when SetCurrentLocale is called.
const LocaleSettings& CurrentLocale();
void SetCurrentLocale(const LocaleSettings& settings);

// For as long as it lives, CurrentLocale() on the calling thread gives `settings` instead of
// the process's: a host that runs several reports at once gives each its own locale. Scopes
// nest; each restores the one before it.
class ThreadLocaleScope {
 public:
  explicit ThreadLocaleScope(const LocaleSettings& settings);
  ~ThreadLocaleScope();
  ThreadLocaleScope(const ThreadLocaleScope&) = delete;
  ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

 private:
  LocaleSettings settings_;
  const LocaleSettings* previous_;
};

// Long name of calendar month 1..12 in the given settings (what the date format "mmmm"
// gives); raises Exception for another month number.
const std::string& LongMonthName(int month, const LocaleSettings& settings = CurrentLocale());

// Short date text of a date-time, the time of day dropped ("31/01/2024" in pt-BR; the date 0
// gives "30/12/1899").
std::string DateToStr(TDateTime value, const LocaleSettings& settings = CurrentLocale());
// Strict: the text must be a real calendar date written in the short date format, blanks
// around it allowed. Day and month take one or two digits whatever the format says; the year
// takes four digits, or two meaning 2000 + yy ("5/3/24" is 5 March 2024 in pt-BR); years
// 1 to 9999. Anything else (other separators, ISO text, trailing characters) raises
// EConvertError with the message "'<text>' is not a valid date (<format>)".
TDateTime StrToDate(const std::string& text, const LocaleSettings& settings = CurrentLocale());
// Lenient: `fallback` for empty or invalid text.
TDateTime StrToDateDef(const std::string& text, TDateTime fallback,
                       const LocaleSettings& settings = CurrentLocale());

}  // namespace nrw
