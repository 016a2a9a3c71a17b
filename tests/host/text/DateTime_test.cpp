// Calendar arithmetic, whole-interval differences and ISO texts of the host's date-times.
#include "nrw/DateTime.h"

#include <gtest/gtest.h>

#include "nrw/Exception.h"

#include <cstdlib>  // setenv
#include <ctime>    // tzset
#include <optional>
#include <string>

namespace nrw {
namespace {

TEST(DateTime, EncodeAndDecodeRoundTrip) {
  // Days are counted from 30 December 1899, so 31 December is 1 and 1 January 1900 is 2.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2024, 2, 29), 45351.0);
  // This is the last millisecond of a month. An error in the fraction of the day that rounded up
  // would carry into 1 April and change every field but the year.
  const DateParts p = DecodeDateTime(EncodeDateTime(2024, 3, 31, 23, 59, 59, 999));
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.month, 3);
  EXPECT_EQ(p.day, 31);
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.minute, 59);
  EXPECT_EQ(p.second, 59);
  EXPECT_EQ(p.millisecond, 999);
  // A day that the month lacks is an error here, whereas IncMonth moves to the month's last day.
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
}

TEST(DateTime, MonthOfTheDateZeroIsDecember) {
  EXPECT_EQ(MonthOf(0.0), 12);
  EXPECT_EQ(MonthOf(EncodeDate(2024, 1, 31)), 1);
}

TEST(DateTime, MonthBoundaries) {
  EXPECT_EQ(FormatIsoDateTime(StartOfTheMonth(EncodeDateTime(2024, 2, 17, 10, 0, 0, 0))),
            "2024-02-01 00:00:00.000");
  // The end of a month is its last millisecond, not midnight of its last day, so times during that
  // day still fall inside the month.
  EXPECT_EQ(FormatIsoDateTime(EndOfTheMonth(EncodeDate(2024, 2, 3))), "2024-02-29 23:59:59.999");
  EXPECT_EQ(FormatIsoDateTime(EndOfTheMonth(EncodeDate(2023, 12, 1))), "2023-12-31 23:59:59.999");
}

TEST(DateTime, IncMonthClampsToTheLastDay) {
  struct Case {
    TDateTime from;
    int months;
    const char* expected;
  };
  // The day is cut to the length of the target month: 31 January plus one gives 29 February in
  // 2024 but 28 in 2023. Passing December carries into the year, so November plus two is January
  // 2025.
  const Case cases[] = {
      {EncodeDate(2024, 1, 31), 1, "2024-02-29"},  {EncodeDate(2023, 1, 31), 1, "2023-02-28"},
      {EncodeDate(2024, 11, 15), 2, "2025-01-15"}, {EncodeDate(2024, 3, 31), -1, "2024-02-29"},
      {EncodeDate(2024, 12, 1), 1, "2025-01-01"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatIsoDate(IncMonth(c.from, c.months)), c.expected);
  // Cutting the day leaves the time of day as it was, to the millisecond.
  EXPECT_EQ(FormatIsoDateTime(IncMonth(EncodeDateTime(2024, 1, 31, 23, 59, 59, 999), 1)),
            "2024-02-29 23:59:59.999");
}

TEST(DateTime, TimeStampDiffCountsWholeIntervals) {
  struct Case {
    TnSQLTimeStampInterval interval;
    TDateTime from, to;
    int expected;
  };
  const auto d = EncodeDate;
  // An interval counts once it is complete: from 1 January to 31 December is 11 months, and the
  // twelfth ends on 1 January. The cut IncMonth makes does not apply, so 31 January to 29 February
  // is 0. Backward spans are negative and drop the incomplete part: from June 1980 to date zero is
  // 80 years and some months, giving -80. For days, 31 + 29 = 60.
  const Case cases[] = {
      {TnSQLTimeStampInterval::Month, d(2024, 1, 1), d(2024, 12, 31), 11},
      {TnSQLTimeStampInterval::Month, d(2024, 1, 1), d(2025, 1, 1), 12},
      {TnSQLTimeStampInterval::Month, d(2024, 1, 31), d(2024, 2, 29), 0},
      {TnSQLTimeStampInterval::Month, d(2025, 1, 1), d(2024, 1, 1), -12},
      {TnSQLTimeStampInterval::Year, d(2000, 3, 15), d(2025, 3, 14), 24},
      {TnSQLTimeStampInterval::Year, d(2000, 3, 15), d(2025, 3, 15), 25},
      {TnSQLTimeStampInterval::Year, d(1980, 6, 1), 0.0, -80},
      {TnSQLTimeStampInterval::Day, d(2024, 1, 1), d(2024, 3, 1), 60},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeStampDiff(c.interval, c.from, c.to), c.expected)
        << FormatIsoDate(c.from) << " -> " << FormatIsoDate(c.to);
  }
}

TEST(DateTime, IsoTexts) {
  TDateTime value = 0;
  ASSERT_TRUE(TryParseIso("2024-03-05", value));
  EXPECT_EQ(value, EncodeDate(2024, 3, 5));
  // The digits after the point are a fraction of a second, so ".5" means 500 milliseconds and not
  // 5.
  ASSERT_TRUE(TryParseIso("2024-03-05 10:20:30.5", value));
  EXPECT_EQ(FormatIsoDateTime(value), "2024-03-05 10:20:30.500");
  // Either a blank or a "T" may part date and time, and missing seconds count as zero.
  ASSERT_TRUE(TryParseIso("2024-03-05T10:20", value));
  EXPECT_EQ(FormatIsoDateTime(value), "2024-03-05 10:20:00.000");
  for (const char* bad :
       {"", "2024-3-5", "2024-02-30", "2024-03-05x", "abcd-ef-gh", "2024-03-05 25:00"}) {
    EXPECT_FALSE(TryParseIso(bad, value)) << bad;
  }
}

// Sets TZ for the scope of one check and puts the process's own back after it.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer
    // hold it afterwards.
    if (const char* own = std::getenv("TZ"))
      own_ = own;
    setenv("TZ", tz, 1);
    // Makes the C library take up the new TZ; changing the environment alone need not affect later
    // conversions.
    tzset();
  }
  // A variable that was not set is removed again rather than set to an empty text, since the two
  // can mean different zones.
  ~TimeZone() {
    if (own_)
      setenv("TZ", own_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // A copy would restore TZ a second time, at the end of some other scope.
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> own_;
};

TEST(TodayTest, IsTheLocalDayOfTheProcessTimeZone) {
  // UTC+14 and UTC-12 are 26 hours apart: at any moment their days differ by one or two,
  // while a day taken in UTC would be the same in both.
  TDateTime east = 0, west = 0;
  {
    // The sign in a POSIX TZ is reversed: it says what to add to local time to reach UTC, so "-14"
    // is UTC+14. The block ends before the next zone is set, so each object restores the process's
    // own value.
    const TimeZone zone("EAST-14");
    east = Today();
  }
  {
    const TimeZone zone("WEST+12");
    west = Today();
  }
  // At 11:00 UTC on the 10th it is 01:00 on the 11th in the east and 23:00 on the 9th in the west,
  // two days apart; an hour later the west reaches the 10th and the difference is one.
  EXPECT_GE(east - west, 1.0);
  EXPECT_LE(east - west, 2.0);
  // The bounds alone would let a local time of day through, as 26 hours are about 1.08 days; this
  // check demands a whole day.
  EXPECT_FALSE(HasTimeOfDay(east));
}

}  // namespace
}  // namespace nrw
