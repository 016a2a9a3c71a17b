// Date-time arithmetic on the host's day-count representation, through <chrono>'s civil
// calendar. Milliseconds are the finest unit kept; values are rounded to them before the
// calendar parts are taken, so 23:59:59.999 never spills into the next day.
#include "nrw/DateTime.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>  // localtime_r

#include "nrw/Exception.h"

namespace nrw {
namespace {

using namespace std::chrono;

constexpr int64_t kMsPerDay = 86'400'000;
// 1899-12-30 as days since 1970-01-01.
const sys_days kEpoch = sys_days{year{1899} / December / 30};

// A day fraction is seldom exact in binary, so rounding to the nearest millisecond recovers the
// intended time; truncating could lose one.
int64_t ToMilliseconds(TDateTime value) {
  return std::llround(value * kMsPerDay);
}

TDateTime FromMilliseconds(int64_t ms) {
  return static_cast<double>(ms) / kMsPerDay;
}

// Splits into the day (floor) and the milliseconds into that day.
void Split(TDateTime value, int64_t& dayNo, int64_t& msOfDay) {
  const int64_t ms = ToMilliseconds(value);
  // Integer division truncates toward zero, so negative values are rounded up in magnitude to get
  // the floor. For -0.75, ms is -64,800,000, the day is -1 and the rest is 21,600,000, which is
  // 06:00. The time of day thus stays within 0 to kMsPerDay - 1 before the epoch too.
  dayNo = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  msOfDay = ms - dayNo * kMsPerDay;
}

// Inverse of DayOf: day 0 is 1899-12-30 and day 2 is 1900-01-01.
year_month_day CivilOf(int64_t dayNo) {
  return year_month_day{kEpoch + days{dayNo}};
}

int64_t DayOf(const year_month_day& ymd) {
  return (sys_days{ymd} - kEpoch).count();
}

}  // namespace

TDateTime EncodeDate(int y, int m, int d) {
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  // The signed m and d are tested themselves because the chrono types are built from unsigned
  // values; ok() then refuses days the month lacks, such as 30 February.
  if (m < 1 || m > 12 || d < 1 || !ymd.ok()) {
    throw EConvertError(fmt::format("Invalid date: {:04}-{:02}-{:02}", y, m, d));
  }
  return static_cast<double>(DayOf(ymd));
}

TDateTime EncodeDateTime(int y, int m, int d, int h, int mi, int s, int ms) {
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) {
    throw EConvertError(fmt::format("Invalid time: {:02}:{:02}:{:02}.{:03}", h, mi, s, ms));
  }
  // EncodeDate throws for a bad date and otherwise returns a whole number, so the cast loses
  // nothing.
  const int64_t dayNo = static_cast<int64_t>(EncodeDate(y, m, d));
  return FromMilliseconds(dayNo * kMsPerDay + ((h * 60 + mi) * 60 + s) * 1000LL + ms);
}

// All parts come from one rounded millisecond count, so they agree with each other: a value 0.4 ms
// before midnight decodes as 00:00:00.000 of the next day, not as a mix of both days.
DateParts DecodeDateTime(TDateTime value) {
  int64_t dayNo = 0, msOfDay = 0;
  Split(value, dayNo, msOfDay);
  const year_month_day ymd = CivilOf(dayNo);
  DateParts parts;
  parts.year = static_cast<int>(ymd.year());
  parts.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  parts.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  // With msOfDay at 49,530,250 these lines give 13, 45, 30 and 250.
  parts.hour = static_cast<int>(msOfDay / 3'600'000);
  parts.minute = static_cast<int>(msOfDay / 60'000 % 60);
  parts.second = static_cast<int>(msOfDay / 1000 % 60);
  parts.millisecond = static_cast<int>(msOfDay % 1000);
  return parts;
}

int MonthOf(TDateTime value) {
  return DecodeDateTime(value).month;
}

TDateTime StartOfTheMonth(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  return EncodeDate(p.year, p.month, 1);
}

// Gives the last millisecond of the month, 23:59:59.999 on its last day, so an inclusive upper
// bound covers times during that day.
TDateTime EndOfTheMonth(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  const year_month_day_last last{year{p.year} / month{static_cast<unsigned>(p.month)} /
                                 std::chrono::last};
  const int64_t dayNo = DayOf(year_month_day{last});
  return FromMilliseconds(dayNo * kMsPerDay + kMsPerDay - 1);
}

// Moves by calendar months, backwards when negative, and keeps the time of day. Because the day is
// clamped, the move cannot always be undone: 31 January plus one month is 28 or 29 February, and
// one month back from there is the 28th or 29th of January.
TDateTime IncMonth(TDateTime value, int months) {
  int64_t dayNo = 0, msOfDay = 0;
  Split(value, dayNo, msOfDay);
  year_month_day ymd = CivilOf(dayNo);
  const year_month target = year_month{ymd.year(), ymd.month()} + std::chrono::months{months};
  const unsigned lastDay =
      static_cast<unsigned>(year_month_day_last{target / std::chrono::last}.day());
  // Without the clamp, 31 February would convert to a day in March.
  const unsigned d = std::min(static_cast<unsigned>(ymd.day()), lastDay);
  ymd = year_month_day{target.year(), target.month(), std::chrono::day{d}};
  return FromMilliseconds(DayOf(ymd) * kMsPerDay + msOfDay);
}

TDateTime DateOf(TDateTime value) {
  int64_t dayNo = 0, msOfDay = 0;
  Split(value, dayNo, msOfDay);
  // This is the floor, not the truncated value: -0.75 gives -1, the day that DecodeDateTime
  // reports as well.
  return static_cast<double>(dayNo);
}

bool HasTimeOfDay(TDateTime value) {
  int64_t dayNo = 0, msOfDay = 0;
  Split(value, dayNo, msOfDay);
  return msOfDay != 0;
}

// Counts whole units from `from` to `to`, negative when `to` is earlier. Units up to the week
// divide the millisecond difference and drop the remainder toward zero, so 90 seconds is 1 minute
// and -90 seconds is -1. Longer units follow the calendar.
int TimeStampDiff(TnSQLTimeStampInterval interval, TDateTime from, TDateTime to) {
  const int64_t a = ToMilliseconds(from), b = ToMilliseconds(to);
  switch (interval) {
    case TnSQLTimeStampInterval::FracSecond:
      return static_cast<int>(b - a);
    case TnSQLTimeStampInterval::Second:
      return static_cast<int>((b - a) / 1000);
    case TnSQLTimeStampInterval::Minute:
      return static_cast<int>((b - a) / 60'000);
    case TnSQLTimeStampInterval::Hour:
      return static_cast<int>((b - a) / 3'600'000);
    case TnSQLTimeStampInterval::Day:
      return static_cast<int>((b - a) / kMsPerDay);
    case TnSQLTimeStampInterval::Week:
      return static_cast<int>((b - a) / (7 * kMsPerDay));
    case TnSQLTimeStampInterval::Month:
    case TnSQLTimeStampInterval::Quarter:
    case TnSQLTimeStampInterval::Year: {
      // Whole calendar months: the month count, less one when the later date has not yet
      // reached the earlier one's day and time of month.
      const bool backwards = b < a;
      // p is the earlier moment and q the later, so the count below is not negative; the sign is
      // put back afterwards.
      const DateParts p = DecodeDateTime(FromMilliseconds(backwards ? b : a));
      const DateParts q = DecodeDateTime(FromMilliseconds(backwards ? a : b));
      int64_t months = (static_cast<int64_t>(q.year) - p.year) * 12 + (q.month - p.month);
      const auto inMonth = [](const DateParts& d) {
        return ((static_cast<int64_t>(d.day) * 24 + d.hour) * 60 + d.minute) * 60'000LL +
               d.second * 1000LL + d.millisecond;
      };
      // From 31 January to 28 February the month numbers differ by 1, but day 28 is before day 31,
      // so the result is 0.
      if (months > 0 && inMonth(q) < inMonth(p))
        --months;
      if (backwards)
        months = -months;
      const int per = interval == TnSQLTimeStampInterval::Month     ? 1
                      : interval == TnSQLTimeStampInterval::Quarter ? 3
                                                                    : 12;
      // Incomplete quarters and years are dropped: 7 months make 2 quarters, and -7 make -2.
      return static_cast<int>(months / per);
    }
  }
  return 0;
}

std::string FormatIsoDate(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  return fmt::format("{:04}-{:02}-{:02}", p.year, p.month, p.day);
}

std::string FormatIsoDateTime(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", p.year, p.month, p.day, p.hour,
                     p.minute, p.second, p.millisecond);
}

// Accepts YYYY-MM-DD, then optionally a space or 'T' with HH:MM, then :SS, then a fraction of one
// to three digits. Blanks around the text or a zone suffix make it fail. `value` is written only
// on success.
bool TryParseIso(std::string_view text, TDateTime& value) {
  const auto digits = [&](size_t pos, size_t count, int& out) {
    if (pos + count > text.size())
      return false;
    out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
      if (text[i] < '0' || text[i] > '9')
        return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  // The length test must come before text[4] and text[7] are read.
  if (!digits(0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(5, 2, m) ||
      text[7] != '-' || !digits(8, 2, d))
    return false;
  size_t pos = 10;
  if (pos < text.size()) {
    if ((text[pos] != ' ' && text[pos] != 'T') || !digits(pos + 1, 2, h) ||
        pos + 3 >= text.size() || text[pos + 3] != ':' || !digits(pos + 4, 2, mi))
      return false;
    pos += 6;
    if (pos < text.size()) {
      if (text[pos] != ':' || !digits(pos + 1, 2, s))
        return false;
      pos += 3;
      if (pos < text.size()) {
        if (text[pos] != '.')
          return false;
        const size_t count = text.size() - pos - 1;
        if (count < 1 || count > 3 || !digits(pos + 1, count, ms))
          return false;
        // Scales a short fraction to milliseconds: ".5" becomes 500 and ".25" becomes 250.
        for (size_t i = count; i < 3; ++i)
          ms *= 10;
      }
    }
  }
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  // The parts consist of digits alone, so no negative check is needed; ok() refuses month 0 or 13
  // and days the month lacks.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59)
    return false;
  value = FromMilliseconds(DayOf(ymd) * kMsPerDay + ((h * 60 + mi) * 60 + s) * 1000LL + ms);
  return true;
}

bool TryParseIsoDate(std::string_view text, TDateTime& value) {
  // The length test keeps out the forms with a time, which TryParseIso would accept.
  return text.size() == 10 && TryParseIso(text, value);
}

TDateTime Today() {
  // The calendar day where the user is (the process's TZ), not the day in UTC.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace nrw
