// The printed document read as a report, for renderers that lay out pages and tables of
// their own (pdf, html): the run's heading, the month columns and the report lines in print
// order. What a line is (group opening or closing, indicator, breakdown, rule), its level and
// its group come from the named values the run sets beside each line (nrwLinha, nrwNivel,
// ...); the texts shown come from the fields the definition's sections lay out: section 1
// the page heading, 8 the month heading, 9 a rule, 10 a group line, 11 an indicator row.
// Every text is valid UTF-8 here: bytes that are not, and control characters, become U+FFFD.
// The texts are views into the document (or, when one had to be repaired, into the report's
// own store), so the document must outlive the report read from it.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/Report.h"
#include "nrw/ReportDefinition.h"

namespace nrw::printed {

enum class LineKind { Group, Total, Indicator, Detail, Rule };

struct ReportLine {
  LineKind kind = LineKind::Indicator;
  int level = 0;           // 1 company, 2 establishment, 3 unit: group lines only
  std::string_view title;  // as printed, blanks around it removed
  // One entry per month column: the printed text ("" blank) and the plain number text.
  std::vector<std::string_view> cells;
  std::vector<std::string_view> plain;
  // The page heading as it stood at this line: index into PrintedReport::headings.
  size_t heading = 0;
  int group = 0;               // counts groups from 0: a group ends with its company line
  bool pageEndBefore = false;  // the run asked for a new page before this line
};

struct PrintedReport {
  std::string title;                    // the month heading's title, else the definition's
  std::vector<std::string> monthNames;  // one per column, as the month heading printed them
  std::vector<std::string> monthKeys;   // "YYYY-MM" of each column, when the run says
  std::string period;                   // "Competência: 01/2025 a 12/2025", or empty
  std::vector<std::string> filters;     // "Empresas: 1-3", one per active filter
  std::vector<ReportLine> lines;
  int groups = 0;
  // Texts of the page heading's fields (the company heading, the emission date with its
  // label; not the page number), one entry per change along the document.
  std::vector<std::vector<std::string>> headings;
  std::deque<std::string> repaired;  // texts that CleanText had to change
};

PrintedReport ReadPrintedReport(const Document& document, const ReportDefinition& definition);

}  // namespace nrw::printed
