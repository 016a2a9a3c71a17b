// The report lines of a printed document: the one model that every renderer laying the
// report out by its structure (pdf, html, xlsx, csv) reads. What each printed section is
// comes from the report definition (SectionRole); what a line says comes from the named
// values the run sets beside it, read strictly: a value that breaks its contract stops the
// rendering with the value's name and where it was printed, so no renderer guesses.
//
// Besides the values the definition names (each group level's code and name, the filters),
// the reader takes:
//   from the first section, the run's: nrwMeses, the month columns (1 to 12); nrwMes1...,
//     "YYYY-MM" of each; nrwEmissao, "YYYY-MM-DD" or empty; nrwColunaTotal, "1" when the
//     rows have the definition's period column after the months;
//   from each line: nrwLinha, its kind, where its section has several (SectionLayout::roles);
//     nrwNivel, the level of the group that a group line or subtotal is of (1 the outermost,
//     0 the whole report: a line without any group code);
//     on rows of figures nrwTipo (a whole number), nrwMedida ("contagem", "moeda", "horas"
//     or "taxa") and nrwV1... (each month's value as a plain decimal, '.' as the point, empty
//     where blank); with the period column nrwTotal (its figure, plain, empty where blank),
//     the definition's value of its printed text, and nrwRegra (how the figure is made of
//     the month cells, PeriodRule); on a subtotal's rows nrwSubtotal (what they total, as the
//     data columns show it).
//
// Texts are as printed, not cleaned: each renderer makes printable what it writes
// (CleanText). They are views into the document (or into the lines' own store, where a
// label and a value were joined), so the document must outlive the lines read from it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/Report.h"
#include "nrw/ReportDefinition.h"

namespace nrw::render {

inline constexpr int kMaxMonths = 12;

struct Month {
  int year = 0;
  int month = 0;  // 1..12
};

enum class LineKind { GroupOpening, GroupClosing, Detail, Breakdown, Subtotal, Rule };
enum class Measure { Count, Money, Hours, Rate };

struct GroupPart {
  std::string_view code, name;
  bool operator==(const GroupPart&) const = default;
};

// The group a line belongs to: its code and name at each level of the definition's
// grouping, outermost first; the levels the run does not group by are empty.
struct GroupKey {
  std::vector<GroupPart> parts;

  // The innermost level with a code: 1 the outermost.
  int Depth() const;
  bool operator==(const GroupKey&) const = default;
};

struct Cell {
  std::string_view text;   // as printed, blanks around it removed; "" where blank
  std::string_view plain;  // the value as a plain decimal; "" where blank
  double number = 0;       // `plain` as a number, 0 where blank
};

// How a row's period figure is made, so that a spreadsheet can write it as a formula:
//   "soma": the sum of the month cells;
//   "media:1,2,5": the average of the month cells of those columns (from 1), each counted
//     even where blank; "media:" when none counts (the figure is blank);
//   "razao:t2+t3/t1+t4*100": the period figures of the rows of the same group (and the same
//     subtotal) of those types, summed, over the others, times the factor (1 when left
//     out); a term may also be a plain decimal; a type the group has no row of counts 0.
struct PeriodRule {
  enum class Kind { None, Sum, Average, Ratio };
  struct Term {
    int type = 0;  // 0: the constant
    double constant = 0;
  };
  Kind kind = Kind::None;
  std::vector<int> months;  // Average: the month columns counted, from 0
  std::vector<Term> numerator, denominator;
  double factor = 1;
};

struct ReportLine {
  LineKind kind = LineKind::Detail;
  int level = 0;  // group lines and subtotals: the level of their group (0: the whole report)
  int type = 0;   // rows of figures
  Measure measure = Measure::Count;
  // A breakdown row: of the detail line before it, or of the subtotal before it.
  bool breakdown = false;
  std::string_view title;   // the first field as printed, trailing blanks removed
  std::vector<Cell> cells;  // rows of figures: one per month column
  // Rows of figures of a run with the period column: its figure and rule.
  Cell total;
  PeriodRule rule;
  std::string_view subtotal;  // subtotals: what they total
  size_t key = 0;             // index into ReportLines::keys
  size_t heading = 0;         // index into ReportLines::headings
  // Counts the outermost groups from 0: one ends with its closing line, and its subtotal's
  // rows after that line are still its own.
  int block = 0;
  bool pageEndBefore = false;  // the run asked for a new page before this line

  bool HasFigures() const {
    return kind == LineKind::Detail || kind == LineKind::Breakdown || kind == LineKind::Subtotal;
  }
  // A row of the report as data: one per group, line and month. Subtotals are sums of
  // such rows, so they are none.
  bool IsDataRow() const { return kind == LineKind::Detail || kind == LineKind::Breakdown; }
};

struct ReportLines {
  std::string title;          // the column heading's first field, else the definition's title
  std::vector<Month> months;  // one per month column
  // As the column heading printed them, one per month column ("" without a heading).
  std::vector<std::string_view> monthNames;
  std::string period;                // the definition's period caption filled in, or ""
  std::vector<std::string> filters;  // label and text of every filter the run has
  std::string emission;              // "YYYY-MM-DD", or empty
  // The rows have the definition's period column after their months.
  bool periodColumn = false;
  bool hasSubtotals = false;   // some line is a subtotal
  std::vector<GroupKey> keys;  // the groups of the lines, in print order
  // The page heading's texts (each field's label and value, not the page number), one entry
  // per change along the document.
  std::vector<std::vector<std::string>> headings;
  std::vector<ReportLine> lines;  // in print order
  int blocks = 0;                 // outermost groups
  std::deque<std::string> store;  // texts joined from a label and a value

  const GroupKey& KeyOf(const ReportLine& line) const { return keys[line.key]; }
};

// Raises Exception when the definition declares no detail lines or no groups, for a
// printed section the definition lacks, and when a line's named values break their
// contract (an unknown kind, a level out of range, a value that is not a plain number, a
// month that is not YYYY-MM, a line without its outermost group's code, a period figure or
// rule where the run has no period column or the definition declares none, a rule that
// does not read as PeriodRule, a subtotal without what it totals).
ReportLines ReadReportLines(const Document& document, const ReportDefinition& definition);

// An optional minus, digits, then optionally a point and more digits.
bool IsPlainDecimal(std::string_view text);

}  // namespace nrw::render
