// Number masks and the hours text: the rounding and grouping logic under separators the test
// builds itself, and the masks of the report under ICU's pt-BR and en-US data.
#include "nrw/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nrw/Exception.h"

namespace nrw {
namespace {

// Separators that cannot be mistaken for ASCII: the thousands separator is the narrow
// no-break space (three UTF-8 bytes), the decimal separator a middle dot (two bytes).
LocaleSettings Custom() {
  LocaleSettings settings;
  settings.tag = "x-test";
  settings.decimalSeparator = "\u00b7";
  settings.thousandSeparator = "\u202f";
  settings.shortDateFormat = "dd/mm/yyyy";
  settings.dateSeparator = "/";
  return settings;
}

TEST(FormatFloat, MasksUnderSeparatorsOfTheCaller) {
  const LocaleSettings custom = Custom();
  struct Case {
    const char* mask;
    double value;
    const char* expected;
  };
  // Groups are counted from the right after rounding: 1234567.891 becomes 1234567.89 and then 1,
  // 234, 567. No separator appears at 999, and a mask without ',' leaves 1234 unbroken. The number
  // of integer places in the mask is a minimum, not a limit, so 1e20, which exceeds 64 bits, is
  // written in full. A lone '#' turns zero into an empty text.
  const Case cases[] = {
      {"##0.00", 1234.5, "1234\u00b750"},
      {"##,###,###,##0.00", 1234567.891, "1\u202f234\u202f567\u00b789"},
      {"##,###,###,##0.00", -1234567.891, "-1\u202f234\u202f567\u00b789"},
      {"#,##0", 999, "999"},
      {"#,##0", 1000, "1\u202f000"},
      {"#,##0", 123456789012.0, "123\u202f456\u202f789\u202f012"},
      {"0,0", 1234, "1\u202f234"},  // ',' anywhere in the integer part groups
      {"0.##", 1.5, "1\u00b75"},    // '#' decimals are dropped when zero
      {"0.##", 2.0, "2"},           // and the point with them
      {"0.0#", 2.0, "2\u00b70"},
      {"0.0#", 2.346, "2\u00b735"},
      {"#.00", 0.5, "\u00b750"},  // no '0' before the point: no integer digit required
      {"0##", 5, "005"},          // the leftmost '0' sets the minimum width
      {"#", 0, ""},
      {"0", 1e20, "100000000000000000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFloat(c.mask, c.value, custom), c.expected) << c.mask << " with " << c.value;
}

TEST(FormatFloat, RoundsHalfAwayFromZeroOnTheShortestDecimalText) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  struct Case {
    const char* mask;
    double value;
    const char* expected;
  };
  // The double nearest 1.005 lies slightly below it, yet its shortest text is "1.005", which
  // rounds up to 1,01. Halves move away from zero on both sides, so 2.5 gives 03 and not the even
  // 02. Rounding happens once: 0.49999999 is not first raised to 0.5. A carry may add a digit, and
  // grouping comes after it, as 999.995 becoming 1.000,00 shows.
  const Case cases[] = {
      {"0.00", 0.125, "0,13"},
      {"0.00", 1.005, "1,01"},
      {"0.00", -1.005, "-1,01"},
      {"00", 2.5, "03"},
      {"00", -2.5, "-03"},
      {"00", 3.5, "04"},
      {"00", 2.4999, "02"},
      {"0.00", 2.675, "2,68"},
      {"0.00", 0.995, "1,00"},
      {"0.00", 9.995, "10,00"},
      {"00", 99.5, "100"},
      {"0", 0.5, "1"},
      {"0", 0.49999999, "0"},
      {"0.00", 0.004, "0,00"},
      {"0.00", 0.005, "0,01"},
      {"0.00", 1e-300, "0,00"},
      {"#,##0.00", 999.995, "1.000,00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFloat(c.mask, c.value, pt), c.expected) << c.mask << " with " << c.value;
}

TEST(FormatFloat, ValueRoundingToZeroHasNoMinusSign) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  // The sign is settled after rounding: -0.004 becomes zero and loses it, while -0.005 rounds to
  // -0,01 and keeps it.
  EXPECT_EQ(FormatFloat("0.00", -0.004, pt), "0,00");
  EXPECT_EQ(FormatFloat("00", -0.4, pt), "00");
  EXPECT_EQ(FormatFloat("##0.00", -0.0, pt), "0,00");
  EXPECT_EQ(FormatFloat("0.00", -0.005, pt), "-0,01");
}

TEST(FormatFloat, ReportMasksUnderIcuLocales) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  const LocaleSettings en = LocaleSettings::FromTag("en-US");
  struct Case {
    const char* mask;
    double value;
    const char* ptBR;
    const char* enUS;
  };
  // In a mask ',' and '.' are roles, not characters to print: the same mask gives 1.234,50 under
  // pt-BR and 1,234.50 under en-US.
  const Case cases[] = {
      {"##0.00", 1234.5, "1234,50", "1234.50"},
      {"##0.00", 0.5, "0,50", "0.50"},
      {"##0.00", 0, "0,00", "0.00"},
      {"##0.00", -3.456, "-3,46", "-3.46"},
      {"##0.00", 8, "8,00", "8.00"},
      {"##,###,###,##0.00", 1234.5, "1.234,50", "1,234.50"},
      {"##,###,###,##0.00", 1234567.891, "1.234.567,89", "1,234,567.89"},
      {"##,###,###,##0.00", 0.5, "0,50", "0.50"},
      {"##,###,###,##0.00", 999.999, "1.000,00", "1,000.00"},
      {"##,###,###,##0.00", 12345678901.23, "12.345.678.901,23", "12,345,678,901.23"},
      {"##,###,###,##0.00", -987654.321, "-987.654,32", "-987,654.32"},
      {"00", 5, "05", "05"},
      {"00", 123, "123", "123"},
      {"00", 0, "00", "00"},
      {"00", 17.6, "18", "18"},
      {"0000", 7, "0007", "0007"},
      {"0000", 12345, "12345", "12345"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.mask, c.value, pt), c.ptBR) << c.mask << " with " << c.value;
    EXPECT_EQ(FormatFloat(c.mask, c.value, en), c.enUS) << c.mask << " with " << c.value;
  }
}

TEST(FormatFloat, ExactHundredthsUpToDoublePrecision) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  // Sums of money reach the report as doubles; every figure with 15 significant digits or
  // fewer comes back as typed.
  EXPECT_EQ(FormatFloat("##,###,###,##0.00", 9999999999999.99, pt), "9.999.999.999.999,99");
  EXPECT_EQ(FormatFloat("##,###,###,##0.00", 123456789012.34, pt), "123.456.789.012,34");
  // The sum is 0.30000000000000004 as a double; rounding to two places removes the tail.
  EXPECT_EQ(FormatFloat("##0.00", 0.1 + 0.2, pt), "0,30");
  EXPECT_EQ(FormatFloat("##0.00", 1e15, pt), "1000000000000000,00");
}

TEST(FormatFloat, NotANumberAndInfinities) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  // Values that are not finite ignore the mask: neither decimals nor padding appear, and only
  // negative infinity has a sign.
  EXPECT_EQ(FormatFloat("##0.00", std::numeric_limits<double>::quiet_NaN(), pt), "NAN");
  EXPECT_EQ(FormatFloat("##0.00", std::numeric_limits<double>::infinity(), pt), "INF");
  EXPECT_EQ(FormatFloat("##0.00", -std::numeric_limits<double>::infinity(), pt), "-INF");
}

TEST(FormatFloat, RejectsUnsupportedMasks) {
  const LocaleSettings pt = LocaleSettings::FromTag("pt-BR");
  // A mask needs at least one digit place, so "", "," and "." fail. A second point, a comma after
  // the point, literal text, a section for negatives and an exponent are refused as well.
  for (const char* mask : {"", "0.0.0", "0.0,0", "R$ 0.00", "0;-0", "0E+00", ",", "."}) {
    try {
      // The result is dropped because only the exception matters; returning at all leads to the
      // failure below.
      FormatFloat(mask, 1.0, pt);
      ADD_FAILURE() << "accepted the mask '" << mask << "'";
    } catch (const Exception& e) {
      // The message must quote the mask, which for the empty one means a pair of quotes with
      // nothing between them.
      EXPECT_NE(std::string(e.what()).find(std::string("'") + mask + "'"), std::string::npos)
          << e.what();
    }
  }
}

TEST(FormatTime, WholeHoursReadAsHoursAndMinutes) {
  struct Case {
    int64_t hours;
    const char* hoursMask;
    const char* minutesMask;
    const char* expected;
  };
  // The minutes are zero for whole hours and take two digits even under the mask "0". The minus
  // sign does not count towards the width, so -5 under "00" is -05. The lowest int64_t has no
  // positive counterpart in its type, so negating it to get its digits would overflow.
  const Case cases[] = {
      {8, "00", "0", "08:00"},
      {123, "00", "0", "123:00"},
      {-5, "00", "0", "-05:00"},
      {0, "00", "0", "00:00"},
      {8, "0", "00", "8:00"},
      {1, "000", "0", "001:00"},
      {std::numeric_limits<int64_t>::min(), "0", "0", "-9223372036854775808:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatTime(c.hours, c.hoursMask, c.minutesMask), c.expected) << c.hours;
}

TEST(FormatTime, GroupsHoursWithTheCurrentLocale) {
  // FormatTime is given no settings here, so the grouping character comes from the current locale;
  // under another one the expected "12.345" would not hold.
  ASSERT_EQ(CurrentLocale().tag, "pt-BR");
  EXPECT_EQ(FormatTime(12345, "#,##0", "0"), "12.345:00");
}

TEST(FormatTime, RejectsMasksWithDecimalsOrOtherText) {
  // Each mask is checked on its own: a valid one for the hours does not excuse decimals or an
  // empty text in the one for the minutes.
  EXPECT_THROW(FormatTime(8, "00.0", "0"), Exception);
  EXPECT_THROW(FormatTime(8, "00", "0.0"), Exception);
  EXPECT_THROW(FormatTime(8, "hh", "0"), Exception);
  EXPECT_THROW(FormatTime(8, "00", ""), Exception);
}

}  // namespace
}  // namespace nrw
