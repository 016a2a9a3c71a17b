// Locale settings from ICU's data: separators, month names, the short date format taken from
// ICU's pattern, rejection of tags without data, and the process's current settings.
#include "nrw/Locale.h"

#include <gtest/gtest.h>

#include <thread>

#include "nrw/Exception.h"

namespace nrw {
namespace {

// Checks the settings built from a language tag, the conversion of date patterns, and where month
// names and dates take their locale from: settings passed in, then a thread's scope, then the
// process's settings. The tests that read the process's settings need them to be pt-BR, so the one
// test that changes them puts them back. Names and separators compare as UTF-8 bytes, accents and
// punctuation included.
TEST(LocaleSettings, BrazilianPortuguese) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  EXPECT_EQ(pt.tag, "pt-BR");
  EXPECT_EQ(pt.decimalSeparator, ",");
  EXPECT_EQ(pt.thousandSeparator, ".");
  EXPECT_EQ(pt.shortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(pt.dateSeparator, "/");
  const std::array<std::string, 12> months = {"janeiro",  "fevereiro", "março",    "abril",
                                              "maio",     "junho",     "julho",    "agosto",
                                              "setembro", "outubro",   "novembro", "dezembro"};
  EXPECT_EQ(pt.longMonthNames, months);
  EXPECT_EQ(pt.shortMonthNames[0], "jan.");
}

TEST(LocaleSettings, UnitedStatesEnglish) {
  const LocaleSettings en = LocaleSettings::FromTag("en-US");
  EXPECT_EQ(en.tag, "en-US");
  EXPECT_EQ(en.decimalSeparator, ".");
  EXPECT_EQ(en.thousandSeparator, ",");
  // Single letters mean no zero padding, so 1 January 2024 prints as 1/1/2024 here and as
  // 01/01/2024 under dd/mm/yyyy.
  EXPECT_EQ(en.shortDateFormat, "m/d/yyyy");
  EXPECT_EQ(en.dateSeparator, "/");
  const std::array<std::string, 12> months = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
  EXPECT_EQ(en.longMonthNames, months);
}

TEST(LocaleSettings, TagsAreCaseInsensitiveAndCanonicalised) {
  EXPECT_EQ(LocaleSettings::FromTag("pt-br").tag, "pt-BR");
  EXPECT_EQ(LocaleSettings::FromTag("pt").decimalSeparator, ",");
  // An alias ICU lists under its script-qualified name.
  EXPECT_EQ(LocaleSettings::FromTag("zh-TW").shortDateFormat, "yyyy/m/d");
}

TEST(LocaleSettings, OtherLocalesKeepTheirSeparators) {
  const LocaleSettings de = LocaleSettings::FromTag("de-DE");
  EXPECT_EQ(de.shortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(de.dateSeparator, ".");
  // The array counts from 0, so index 2 is March, while LongMonthName takes 3 for the same month.
  EXPECT_EQ(de.longMonthNames[2], "März");
  // French groups with a (narrow) no-break space: several UTF-8 bytes, taken as they come.
  const LocaleSettings fr = LocaleSettings::FromTag("fr-FR");
  EXPECT_EQ(fr.decimalSeparator, ",");
  EXPECT_GT(fr.thousandSeparator.size(), 1u);
}

TEST(LocaleSettings, RejectsTagsWithoutLocaleData) {
  // ICU itself falls back to a parent or root locale for unknown tags. Here "pt-XX" is refused
  // although "pt" alone is accepted, so a mistyped region can't pass unnoticed.
  for (const char* tag : {"xx-YY", "pt-XX", "", "not a tag!", "und"}) {
    try {
      LocaleSettings::FromTag(tag);
      ADD_FAILURE() << "accepted '" << tag << "'";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + tag + "'"), std::string::npos)
          << e.what();
    }
  }
}

TEST(ShortDateFormatFromPattern, ConvertsIcuPatterns) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // Any year width becomes yyyy, while day and month keep theirs. Quoted text is dropped, and so
  // are the blanks and the last dot around "y. MM. dd.", but a blank that is the only separator
  // stays, as in "dd MM y".
  const Case cases[] = {
      {"dd/MM/y", "dd/mm/yyyy"},    {"M/d/yy", "m/d/yyyy"},    {"dd.MM.yy", "dd.mm.yyyy"},
      {"y-MM-dd", "yyyy-mm-dd"},    {"y/M/d", "yyyy/m/d"},     {"d.MM.yy 'г'.", "d.mm.yyyy"},
      {"y. MM. dd.", "yyyy.mm.dd"}, {"dd MM y", "dd mm yyyy"}, {"d/M/yyyy", "d/m/yyyy"},
      {"LL/dd/yy", "mm/dd/yyyy"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortDateFormatFromPattern(c.pattern), c.expected) << c.pattern;
  // In turn: no day, an era field, a second day, and a weekday.
  for (const char* pattern : {"MM/y", "d/M/y G", "dd/MM/y/d", "EEE d/M/y"})
    EXPECT_THROW(ShortDateFormatFromPattern(pattern), Exception) << pattern;
}

TEST(CurrentLocale, BrazilianUntilSetAndThenTheSettingsGiven) {
  EXPECT_EQ(CurrentLocale().tag, "pt-BR");
  EXPECT_EQ(LongMonthName(1), "janeiro");
  // Held as an object of its own, so the old settings survive the change on the next line and can
  // be restored.
  const LocaleSettings before = CurrentLocale();
  SetCurrentLocale(LocaleSettings::FromTag("en-US"));
  EXPECT_EQ(CurrentLocale().decimalSeparator, ".");
  EXPECT_EQ(LongMonthName(12), "December");
  SetCurrentLocale(before);
  EXPECT_EQ(LongMonthName(3), "março");
}

TEST(CurrentLocale, ThreadScopeGivesItsSettingsToItsThreadOnly) {
  const ThreadLocaleScope english(LocaleSettings::FromTag("en-US"));
  EXPECT_EQ(LongMonthName(1), "January");
  std::string onOtherThread;
  // This thread has no scope and falls back to the process's settings. Joining before the
  // comparison keeps the read of the string free of a race.
  std::thread([&] { onOtherThread = LongMonthName(1); }).join();
  EXPECT_EQ(onOtherThread, "janeiro");
  {
    const ThreadLocaleScope brazilian(LocaleSettings::FromTag("pt-BR"));
    EXPECT_EQ(DateToStr(45292), "01/01/2024");
  }
  // The inner scope has ended, and the enclosing English scope applies again, not the process's
  // Portuguese.
  EXPECT_EQ(DateToStr(45292), "1/1/2024");
}

TEST(LongMonthName, ByLocaleAndOutOfRange) {
  const LocaleSettings en = LocaleSettings::FromTag("en-US");
  EXPECT_EQ(LongMonthName(7, en), "July");
  // 0 and 13 are the nearest numbers outside the range of 1 to 12.
  EXPECT_THROW(LongMonthName(0, en), Exception);
  EXPECT_THROW(LongMonthName(13, en), Exception);
}

}  // namespace
}  // namespace nrw
