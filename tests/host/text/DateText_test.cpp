// Short date texts: writing and strict or lenient reading, under a format the test builds
// itself and under ICU's pt-BR and en-US formats.
#include <gtest/gtest.h>

#include "nrw/DateTime.h"
#include "nrw/Exception.h"
#include "nrw/Locale.h"

namespace nrw {
namespace {

// The settings are built field by field instead of from a tag, so a case that uses them rests on
// the two strings given here and not on ICU's data.
LocaleSettings WithFormat(const char* format, const char* separator) {
  LocaleSettings settings;
  settings.tag = "x-test";
  settings.shortDateFormat = format;
  settings.dateSeparator = separator;
  return settings;
}

TEST(DateToStr, WritesTheShortDateFormat) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  const LocaleSettings en = LocaleSettings::FromTag("en-US");
  // The 17:30 is there to be ignored: none of the texts expected for this value shows a time.
  const TDateTime day = EncodeDateTime(2024, 3, 5, 17, 30, 0, 0);
  EXPECT_EQ(DateToStr(day, pt), "05/03/2024");
  EXPECT_EQ(DateToStr(day, en), "3/5/2024");
  // Zero is a real date, the day the numbering starts from, and is written as one rather than as
  // an empty text.
  EXPECT_EQ(DateToStr(0.0, pt), "30/12/1899");
  EXPECT_EQ(DateToStr(EncodeDate(2024, 12, 31), en), "12/31/2024");
  EXPECT_EQ(DateToStr(day, WithFormat("yyyy-mm-dd", "-")), "2024-03-05");
  // A single letter adds no leading zero and "yy" keeps the last two digits of the year, while
  // "yyyy" pads the year 987 to "0987".
  EXPECT_EQ(DateToStr(day, WithFormat("d.m.yy", ".")), "5.3.24");
  EXPECT_EQ(DateToStr(EncodeDate(987, 1, 2), WithFormat("dd/mm/yyyy", "/")), "02/01/0987");
  // Three or more letters for the day or month are refused with an exception, not written as a
  // number.
  EXPECT_THROW(DateToStr(day, WithFormat("ddd/mm/yyyy", "/")), Exception);
  EXPECT_THROW(DateToStr(day, WithFormat("dd/mmmm/yyyy", "/")), Exception);
}

TEST(StrToDate, AcceptsRealDatesInTheShortDateFormat) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  const LocaleSettings en = LocaleSettings::FromTag("en-US");
  struct Case {
    // This is a reference, so the settings it names must outlive the table; both are locals
    // declared ahead of it.
    const LocaleSettings& settings;
    const char* text;
    int year, month, day;
  };
  // The format decides the order of the fields: "1/2/2024" is 1 February under pt-BR, while
  // "01/13/2024" is 13 January under en-US. Outer blanks and missing leading zeros are accepted,
  // and a two-digit year falls in the 2000s, so 99 gives 2099.
  const Case cases[] = {
      {pt, "29/02/2024", 2024, 2, 29},   {pt, "31/01/2024", 2024, 1, 31},
      {pt, "1/2/2024", 2024, 2, 1},      {pt, "01/12/2024", 2024, 12, 1},
      {pt, " 15/03/2024 ", 2024, 3, 15}, {pt, "5/3/24", 2024, 3, 5},
      {pt, "01/01/0001", 1, 1, 1},       {pt, "31/12/9999", 9999, 12, 31},
      {en, "01/13/2024", 2024, 1, 13},   {en, "2/29/2024", 2024, 2, 29},
      {en, "12/31/99", 2099, 12, 31},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StrToDate(c.text, c.settings), EncodeDate(c.year, c.month, c.day)) << c.text;
  EXPECT_EQ(StrToDate("2024-03-05", WithFormat("yyyy-mm-dd", "-")), EncodeDate(2024, 3, 5));
}

TEST(StrToDate, RejectsAnythingElseNamingTheText) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  const LocaleSettings en = LocaleSettings::FromTag("en-US");
  struct Case {
    const LocaleSettings& settings;
    const char* text;
  };
  // Day and month are never swapped to rescue a text: "01/13/2024" fails under pt-BR because there
  // is no month 13, though en-US reads it. Years of three or five digits, a three-digit day,
  // signs, inner blanks and trailing text fail too.
  const Case cases[] = {
      {pt, ""},           {pt, "   "},         {pt, "31/02/2024"},       {pt, "29/02/2023"},
      {pt, "01/13/2024"}, {pt, "00/01/2024"},  {pt, "32/01/2024"},       {pt, "2024-01-31"},
      {pt, "31-01-2024"}, {pt, "31/01/2024x"}, {pt, "31/01/2024 10:00"}, {pt, "31/01"},
      {pt, "31/01/024"},  {pt, "31/01/20245"}, {pt, "001/01/2024"},      {pt, "+1/01/2024"},
      {pt, "31/01/0000"}, {pt, "31//2024"},    {pt, "janeiro"},          {en, "13/01/2024"},
      {en, "31/01/2024"}, {pt, "31/01/ 2024"},
  };
  for (const Case& c : cases) {
    try {
      StrToDate(c.text, c.settings);
      ADD_FAILURE() << "accepted '" << c.text << "'";
    } catch (const EConvertError& e) {
      // The message quotes the text untrimmed, so the three blanks must come back as three blanks
      // between the quotes.
      EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid date (" +
                                           c.settings.shortDateFormat + ")");
    }
  }
}

TEST(StrToDateDef, FallsBackForEmptyOrInvalidText) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  // The fallback differs from call to call, which shows that the caller's value is returned and
  // not a fixed one.
  EXPECT_EQ(StrToDateDef("", 0.0, pt), 0.0);
  EXPECT_EQ(StrToDateDef("31/02/2024", -1.0, pt), -1.0);
  EXPECT_EQ(StrToDateDef("2024-01-31", 7.0, pt), 7.0);
  EXPECT_EQ(StrToDateDef("29/02/2024", 0.0, pt), EncodeDate(2024, 2, 29));
}

TEST(StrToDate, UsesTheCurrentLocaleByDefault) {
  // Stops the test under another locale, where the texts below would not hold: en-US has no month
  // 13.
  ASSERT_EQ(CurrentLocale().tag, "pt-BR");
  EXPECT_EQ(StrToDate("13/01/2024"), EncodeDate(2024, 1, 13));
  EXPECT_EQ(DateToStr(EncodeDate(2024, 1, 13)), "13/01/2024");
}

}  // namespace
}  // namespace nrw
