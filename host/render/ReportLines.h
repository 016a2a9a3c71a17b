// The report lines of a printed document, read from the named values the run sets for
// machines (nrwLinha, nrwEmpresa, nrwV1, ...), never from the display texts. The spreadsheet
// and CSV renderers lay these lines out; nothing here formats for display.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "nrw/Report.h"

namespace nrw::render {

inline constexpr int kMaxMonths = 12;

struct Month {
  int year = 0;
  int month = 0;  // 1..12
};

// What the run says about itself, from the first printed section.
struct RunInfo {
  std::string firstMonth, lastMonth;  // "YYYY-MM"
  std::vector<Month> months;          // one per month column, in column order
  std::string companyFilter, establishmentFilter, unitFilter;
  std::string emission;  // "YYYY-MM-DD", or empty
};

enum class LineKind { Group, Total, Indicator, Detail };
enum class Measure { Count, Money, Hours };

struct GroupKey {
  std::string company, companyName;
  std::string establishment, establishmentName;
  std::string unit, unitName;

  // 1 company, 2 establishment, 3 unit: the innermost part that is set.
  int Depth() const;
  bool operator==(const GroupKey&) const = default;
};

struct ReportLine {
  LineKind kind = LineKind::Indicator;
  int level = 0;  // Group and Total lines: 1 company, 2 establishment, 3 unit
  GroupKey group;
  std::string companyHeading;  // the page heading's company text when the line was printed
  int type = 0;                // Indicator and Detail lines
  std::string title;
  Measure measure = Measure::Count;
  // Month column k's value as a plain decimal ('.' as the point), "" where blank.
  std::array<std::string, kMaxMonths> values;
  std::array<double, kMaxMonths> numbers{};  // the same values as numbers, 0 where blank

  bool HasValues() const { return kind == LineKind::Indicator || kind == LineKind::Detail; }
};

struct ReportLines {
  RunInfo run;
  std::vector<ReportLine> lines;  // in print order
};

// Raises Exception when a line's named values break their contract (an unknown kind,
// level or measure, a value that is not a plain number, a month that is not YYYY-MM).
ReportLines ReadReportLines(const Document& document);

}  // namespace nrw::render
