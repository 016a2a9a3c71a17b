// The host's locale settings, read from ICU's own data (the machines have no system locales
// but C and POSIX): separators from DecimalFormatSymbols, month names from DateFormatSymbols
// (format context, wide and abbreviated), and the short date format from ICU's short date
// pattern, turned into the host's d/dd/m/mm/yyyy tokens. Also the process's current settings.
#include "nrw/Locale.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>
#include <set>

#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"

namespace nrw {
namespace {

std::string ToUtf8(const icu::UnicodeString& text) {
  std::string result;
  text.toUTF8String(result);
  return result;
}

// ICU falls back silently (to the language, then to the root or the default locale) when it
// has no data for a locale, so a tag is accepted only when its language, script and region,
// with the likely subtags filled in, are those of a locale ICU ships.
const std::set<std::string>& AvailableLocales() {
  static const std::set<std::string> names = [] {
    std::set<std::string> result;
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
      // ICU's array holds Locale objects themselves, not classes derived from it.
      // NOLINTNEXTLINE(bugprone-pointer-arithmetic-on-polymorphic-object)
      icu::Locale maximized(locales[i].getBaseName());
      UErrorCode status = U_ZERO_ERROR;
      maximized.addLikelySubtags(status);
      if (U_SUCCESS(status))
        result.insert(maximized.getBaseName());
    }
    return result;
  }();
  return names;
}

icu::Locale LocaleOfTag(const std::string& tag) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  // The root locale ("und", "") has month names "M01".."M12": no language, no settings.
  if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0')
    throw Exception(TrFormat("Invalid locale tag '{}'", ShownValue(tag)));
  icu::Locale maximized(locale.getBaseName());
  maximized.addLikelySubtags(status);
  if (U_FAILURE(status) || AvailableLocales().count(maximized.getBaseName()) == 0)
    throw Exception(TrFormat("Unknown locale '{}': no locale data for it", ShownValue(tag)));
  return locale;
}

void Check(UErrorCode status, const std::string& tag, const char* what) {
  if (U_FAILURE(status))
    throw Exception(
        TrFormat("Locale '{}': cannot read the {} ({})", tag, what, u_errorName(status)));
}

std::string IcuShortDatePattern(const icu::Locale& locale, const std::string& tag) {
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  if (simple == nullptr)
    throw Exception(TrFormat("Locale '{}': cannot read the short date format", tag));
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return ToUtf8(pattern);
}

bool IsPatternLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string ShortDateFormatFromPattern(std::string_view pattern) {
  std::string fields[3];
  std::string separator;
  bool separatorTaken = false;
  std::string pending;  // literal text since the last field
  int fieldCount = 0;
  bool day = false, month = false, year = false;
  const auto fail = [&] {
    throw Exception(TrFormat("Unsupported short date pattern '{}'", pattern));
  };
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      // Quoted literal ('' is a quote character): not part of the host's format.
      size_t end = i + 1;
      while (end < pattern.size() && pattern[end] != '\'')
        ++end;
      i = end + 1;
      continue;
    }
    if (!IsPatternLetter(c)) {
      pending += c;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < pattern.size() && pattern[end] == c)
      ++end;
    const size_t width = end - i;
    i = end;
    std::string token;
    if (c == 'd' && !day) {
      day = true;
      token = width == 1 ? "d" : "dd";
    } else if ((c == 'M' || c == 'L') && !month) {
      month = true;
      token = width == 1 ? "m" : "mm";
    } else if ((c == 'y' || c == 'Y' || c == 'u') && !year) {
      year = true;
      token = "yyyy";
    } else {
      fail();
    }
    if (fieldCount > 0 && !separatorTaken) {
      separator = StripBlanks(pending);
      if (separator.empty())
        separator = " ";
      separatorTaken = true;
    }
    pending.clear();
    fields[fieldCount++] = token;
  }
  if (!(day && month && year))
    fail();
  return fields[0] + separator + fields[1] + separator + fields[2];
}

LocaleSettings LocaleSettings::FromTag(const std::string& tag) {
  const icu::Locale locale = LocaleOfTag(tag);
  LocaleSettings settings;
  UErrorCode status = U_ZERO_ERROR;
  settings.tag = locale.toLanguageTag<std::string>(status);
  Check(status, tag, "tag");

  const icu::DecimalFormatSymbols numbers(locale, status);
  Check(status, tag, "number symbols");
  settings.decimalSeparator =
      ToUtf8(numbers.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  settings.thousandSeparator =
      ToUtf8(numbers.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));

  const icu::DateFormatSymbols dates(locale, status);
  Check(status, tag, "month names");
  const auto copyMonths = [&](icu::DateFormatSymbols::DtWidthType width,
                              std::array<std::string, 12>& names) {
    int32_t count = 0;
    const icu::UnicodeString* months =
        dates.getMonths(count, icu::DateFormatSymbols::FORMAT, width);
    if (months == nullptr || count < 12)
      throw Exception(TrFormat("Locale '{}': cannot read the month names", tag));
    for (int i = 0; i < 12; ++i)
      // NOLINTNEXTLINE(bugprone-pointer-arithmetic-on-polymorphic-object): ICU's own array
      names[i] = ToUtf8(months[i]);
  };
  copyMonths(icu::DateFormatSymbols::WIDE, settings.longMonthNames);
  copyMonths(icu::DateFormatSymbols::ABBREVIATED, settings.shortMonthNames);

  settings.shortDateFormat = ShortDateFormatFromPattern(IcuShortDatePattern(locale, tag));
  // The separator is whatever stands between the first two fields of the converted format.
  const std::string& format = settings.shortDateFormat;
  const size_t first = format.find_first_not_of("dmy");
  const size_t last = format.find_first_of("dmy", first);
  settings.dateSeparator = format.substr(first, last - first);
  return settings;
}

namespace {

LocaleSettings& CurrentSettings() {
  static LocaleSettings settings = LocaleSettings::FromTag("pt-BR");
  return settings;
}

thread_local const LocaleSettings* threadSettings = nullptr;

}  // namespace

const LocaleSettings& CurrentLocale() {
  return threadSettings != nullptr ? *threadSettings : CurrentSettings();
}

ThreadLocaleScope::ThreadLocaleScope(const LocaleSettings& settings)
    : settings_(settings), previous_(threadSettings) {
  threadSettings = &settings_;
}

ThreadLocaleScope::~ThreadLocaleScope() {
  threadSettings = previous_;
}

void SetCurrentLocale(const LocaleSettings& settings) {
  CurrentSettings() = settings;
}

const std::string& LongMonthName(int month, const LocaleSettings& settings) {
  if (month < 1 || month > 12)
    throw Exception(TrFormat("Month out of range: {}", month));
  return settings.longMonthNames[month - 1];
}

}  // namespace nrw
