// Date-time values of the host: a double counting days since 1899-12-30 00:00, the time of
// day as the fraction; 0 means "no date". Calendar arithmetic is done with <chrono>.
#pragma once

#include <string>
#include <string_view>

namespace nrw {

using TDateTime = double;

// Interval kinds of TimeStampDiff; the ordinals are part of the host's contract
// (6 = months, 8 = years).
enum class TnSQLTimeStampInterval {
  FracSecond = 0,
  Second = 1,
  Minute = 2,
  Hour = 3,
  Day = 4,
  Week = 5,
  Month = 6,
  Quarter = 7,
  Year = 8,
};

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Raises EConvertError for a date that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond);
DateParts DecodeDateTime(TDateTime value);

// Calendar month 1..12 of a date-time (of the date 0: 12).
int MonthOf(TDateTime value);
// 00:00:00.000 of the first day, 23:59:59.999 of the last day of the month of value.
TDateTime StartOfTheMonth(TDateTime value);
TDateTime EndOfTheMonth(TDateTime value);
// Same day and time `months` months later (or earlier); a day missing in the target month
// becomes its last day (31 January 2024 + 1 = 29 February 2024).
TDateTime IncMonth(TDateTime value, int months = 1);
// The date part only (time of day dropped).
TDateTime DateOf(TDateTime value);
bool HasTimeOfDay(TDateTime value);

// Signed number of whole intervals from `from` to `to` (an age in years is the usual age;
// 2024-01-01 to 2024-12-31 is 11 months, to 2025-01-01 is 12).
int TimeStampDiff(TnSQLTimeStampInterval interval, TDateTime from, TDateTime to);

// ISO texts: "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS.ZZZ".
std::string FormatIsoDate(TDateTime value);
std::string FormatIsoDateTime(TDateTime value);
// Parses "YYYY-MM-DD", optionally followed by " HH:MM[:SS[.ZZZ]]" (or 'T' instead of the
// blank). Returns false for anything else, including impossible dates.
bool TryParseIso(std::string_view text, TDateTime& value);
// Parses exactly "YYYY-MM-DD" (a date without time of day).
bool TryParseIsoDate(std::string_view text, TDateTime& value);

// Today's date as the clock gives it in the local time zone (TZ) of the process (the host
// passes it in where logic needs "today").
TDateTime Today();

}  // namespace nrw
