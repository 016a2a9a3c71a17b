// Calendar days of the demo generator: a day is a whole number of days since 1970-01-01,
// converted with <chrono>; the database stores it as ISO text 'YYYY-MM-DD'.
#pragma once

#include <array>
#include <string>

namespace payroll {

using Day = int;

Day MakeDay(int year, int month, int day);
int YearOf(Day day);
int MonthOf(Day day);
int DayOfMonth(Day day);
// 0 Monday ... 6 Sunday.
int Weekday(Day day);
Day FirstDayOfMonth(int year, int month);
Day LastDayOfMonth(int year, int month);
// The same day `years` later; 29 February becomes 28 February in a common year.
Day AddYears(Day day, int years);
// Whole years from `from` to `to` (the usual age).
int YearsBetween(Day from, Day to);

// 'YYYY-MM-DD', written into a fixed buffer (no allocation: used for millions of rows).
using IsoText = std::array<char, 11>;
IsoText IsoDate(Day day);
std::string IsoDateString(Day day);

// A competence: year and month, counted as year * 12 + month - 1.
struct Competence {
  int index;
  int Year() const { return index / 12; }
  int Month() const { return index % 12 + 1; }
  Day First() const { return FirstDayOfMonth(Year(), Month()); }
  Day Last() const { return LastDayOfMonth(Year(), Month()); }
  static Competence Of(int year, int month) { return {year * 12 + month - 1}; }
};

}  // namespace payroll
