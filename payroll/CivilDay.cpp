// Calendar arithmetic of the demo generator on whole days, through std::chrono.
#include "payroll/CivilDay.h"

#include <chrono>

namespace payroll {

namespace {

std::chrono::year_month_day Civil(Day day) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{day}}};
}

Day FromCivil(const std::chrono::year_month_day& ymd) {
  return static_cast<Day>(std::chrono::sys_days{ymd}.time_since_epoch().count());
}

}  // namespace

// The date is not checked: a day past the end of its month rolls on, so 30 February 2023 gives 2
// March. The month has to be 1 to 12.
Day MakeDay(int year, int month, int day) {
  return FromCivil(std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                   std::chrono::day{static_cast<unsigned>(day)});
}

int YearOf(Day day) {
  return static_cast<int>(Civil(day).year());
}
int MonthOf(Day day) {
  return static_cast<int>(static_cast<unsigned>(Civil(day).month()));
}
int DayOfMonth(Day day) {
  return static_cast<int>(static_cast<unsigned>(Civil(day).day()));
}

// The remainder keeps the sign of `day`, so 7 is added to keep days before 1970 in range: -1 gives
// (-1 + 7 + 3) % 7 = 2, a Wednesday.
int Weekday(Day day) {
  // 1970-01-01 was a Thursday (3 counting from Monday).
  return ((day % 7) + 7 + 3) % 7;
}

Day FirstDayOfMonth(int year, int month) {
  return MakeDay(year, month, 1);
}

Day LastDayOfMonth(int year, int month) {
  return FromCivil(std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                   std::chrono::last);
}

Day AddYears(Day day, int years) {
  const auto ymd = Civil(day);
  // Adding years changes the year field alone, so 2024-02-29 plus 1 is the invalid 2025-02-29.
  // Without the test below it would convert to 1 March.
  auto moved = ymd + std::chrono::years{years};
  if (!moved.ok())
    moved = moved.year() / moved.month() / std::chrono::last;
  return FromCivil(moved);
}

int YearsBetween(Day from, Day to) {
  const auto a = Civil(from);
  const auto b = Civil(to);
  int years = static_cast<int>(b.year()) - static_cast<int>(a.year());
  // The last year counts once its anniversary is reached: 2000-06-15 to 2020-06-14 is 20 - 1 = 19.
  // Someone born on 29 February completes a common year on 1 March, not on 28 February.
  if (std::chrono::month_day{b.month(), b.day()} < std::chrono::month_day{a.month(), a.day()})
    --years;
  return years;
}

IsoText IsoDate(Day day) {
  const auto ymd = Civil(day);
  const int y = static_cast<int>(ymd.year());
  const unsigned m = static_cast<unsigned>(ymd.month());
  const unsigned d = static_cast<unsigned>(ymd.day());
  // Each digit is cut out by division, which needs a year from 0 to 9999.
  IsoText text{};
  text[0] = static_cast<char>('0' + y / 1000 % 10);
  text[1] = static_cast<char>('0' + y / 100 % 10);
  text[2] = static_cast<char>('0' + y / 10 % 10);
  text[3] = static_cast<char>('0' + y % 10);
  text[4] = '-';
  text[5] = static_cast<char>('0' + m / 10);
  text[6] = static_cast<char>('0' + m % 10);
  text[7] = '-';
  text[8] = static_cast<char>('0' + d / 10);
  text[9] = static_cast<char>('0' + d % 10);
  // IsoDateString reads the buffer as a C string and relies on this terminator.
  text[10] = '\0';
  return text;
}

std::string IsoDateString(Day day) {
  return IsoDate(day).data();
}

}  // namespace payroll
