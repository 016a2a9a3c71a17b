// HTML of a printed document: one self-contained UTF-8 file that opens anywhere, also from
// an e-mail attachment. No script, font, image or style sheet is fetched: the one style
// element is allowed by its hash in a Content-Security-Policy that refuses everything else.
// The report is a run of tables, a new one wherever the page heading (the company) changes
// or the run asked for a page end; each has a <thead> with the page heading and the months
// (repeated on every printed page), one <tbody> per group, <th scope=row> for the titles,
// the period column after the months where the run prints one, and beside each main row a
// small inline SVG line of its month values. The print style sheet sets A4 landscape and
// breaks the page where the run asked for it.
#include <fmt/format.h>

#include <algorithm>

#include "nrw/HtmlText.h"
#include "nrw/Render.h"
#include "nrw/Strings.h"
#include "render/CleanText.h"
#include "render/ReportLines.h"

namespace nrw {
namespace {

using render::LineKind;
using render::ReportLine;
using render::ReportLines;

// A text of the document as the page shows it: blanks around it removed, cleaned, escaped.
std::string Html(std::string_view text) {
  // Trimming has to come first: CleanText turns a line break into U+FFFD, which StripBlanks would
  // no longer take off the ends.
  return render::EscapeHtml(render::CleanText(StripBlanks(text)));
}

// Render hashes these bytes for the policy and writes the same bytes into the style element, the
// leading line break included. The policy admits this element alone, so a style attribute on a tag
// would be ignored by the browser; looks belong here or in SVG attributes such as fill. Line
// writes the classes level1, level2 and so on from the line's level; a level with no rule here
// gets no indent.
constexpr const char* kStyle = R"css(
:root { color-scheme: light; }
body { font-family: "DejaVu Sans", Verdana, Arial, sans-serif; font-size: 12px; color: #111;
       margin: 16px; }
header.relatorio h1 { font-size: 18px; margin: 0 0 4px; }
header.relatorio p { margin: 0 0 2px; }
table { border-collapse: collapse; margin: 12px 0 24px; font-variant-numeric: tabular-nums; }
th, td { padding: 2px 6px; white-space: nowrap; }
thead th { text-align: right; border-bottom: 1px solid #555; }
thead tr.pagina th { text-align: left; font-weight: normal; border-bottom: none; padding: 0 6px 4px; }
thead tr.pagina .heading-right { float: right; }
thead th.tendencia, td.tendencia { text-align: center; }
thead small { display: block; font-weight: normal; color: #555; }
tbody th[scope=row] { text-align: left; font-weight: normal; }
td { text-align: right; }
tr.breakdown th[scope=row] { padding-left: 20px; color: #333; }
tr.opening th, tr.closing th { text-align: left; font-weight: bold; border-top: 1px solid #555; }
tr.opening + tr.opening th, tr.closing + tr.closing th { border-top: none; }
tr.subtotal th, tr.subtotal td { font-weight: bold; }
td.periodo, th.periodo { border-left: 1px solid #999; }
tr.level2 th { padding-left: 16px; }
tr.level3 th { padding-left: 28px; }
tr.level4 th { padding-left: 40px; }
tr.level5 th { padding-left: 52px; }
tr.level6 th { padding-left: 64px; }
tr.detail { background: #f2f5f8; }
td.tendencia svg { display: block; margin: 0 auto; }
p.vazio { font-style: italic; }
@media screen {
  /* The titles stay in view when a narrow window scrolls the months sideways. */
  tbody th[scope=row], thead tr.meses td:first-child { position: sticky; left: 0; background: #fff; }
  tr.detail th[scope=row] { background: #f2f5f8; }
}
@page { size: A4 landscape; margin: 10mm; }
@media print {
  body { margin: 0; font-size: 7pt; }
  header.relatorio h1 { font-size: 12pt; }
  table { margin: 4px 0 8px; }
  th, td { padding: 1px 3px; }
  section.quebra { break-before: page; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  tr.detail { background: none; }
}
)css";

// In viewBox units; width and height are repeated as literals in the svg tag that Svg writes and
// must change together with it. The pad keeps the dot, of radius 1.6, inside the top and bottom
// edges.
constexpr double kSparkWidth = 60, kSparkHeight = 16, kSparkPad = 2;

// Each line is scaled to its own lowest and highest month, so the trends of two rows compare in
// shape, not in size.
std::string Svg(const ReportLine& line) {
  std::vector<double> values;
  for (const render::Cell& cell : line.cells)
    values.push_back(cell.number);
  // Without values minmax_element returns the end iterator, which must not be dereferenced; the
  // trend cell then stays empty.
  if (values.empty())
    return {};
  // Plain values, not a structured binding: clang before 16 cannot capture one in a lambda.
  const auto range = std::minmax_element(values.begin(), values.end());
  const double lowest = *range.first;
  const double span = *range.second - lowest;
  // Spreads the months evenly over the width: three months fall at 0, 30 and 60. A single month
  // goes to the middle, as the division would be by zero.
  const auto x = [&](size_t k) {
    return values.size() == 1
               ? kSparkWidth / 2
               : kSparkWidth * static_cast<double>(k) / static_cast<double>(values.size() - 1);
  };
  // SVG counts y downwards, so the share is subtracted from the bottom: the highest value lies at
  // 2, the lowest at 14. For 10, 20 and 40 the middle one has share 1/3 and y 10. When all values
  // are equal the span is 0, and the fixed share 0.5 draws a level line at 8 instead of dividing
  // by zero.
  const auto y = [&](double value) {
    const double share = span == 0 ? 0.5 : (value - lowest) / span;
    return kSparkHeight - kSparkPad - share * (kSparkHeight - 2 * kSparkPad);
  };
  std::string points;
  // fmt writes a point as the decimal mark whatever the locale, which SVG needs because a comma
  // separates x from y here.
  for (size_t k = 0; k < values.size(); ++k)
    points += fmt::format("{}{:.1f},{:.1f}", k == 0 ? "" : " ", x(k), y(values[k]));
  // Marks the latest month. With one month it is also all that shows, since a polyline of one
  // point draws no line.
  const std::string dot = fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"1.6\"/>",
                                      x(values.size() - 1), y(values.back()));
  return "<svg width=\"60\" height=\"16\" viewBox=\"0 0 60 16\" role=\"img\" aria-label=\"" +
         Html("Tendência: " + std::string(line.title)) +
         "\" fill=\"#2b6cb0\"><polyline fill=\"none\" stroke=\"#2b6cb0\" stroke-width=\"1.2\" "
         "points=\"" +
         points + "\"/>" + dot + "</svg>";
}

// Writes the page straight to the stream in document order, so every tag must be closed by the
// method that tracks it. It holds only references: the report, definition, options and stream must
// outlive the object.
class HtmlReport {
 public:
  HtmlReport(const ReportLines& report, const ReportDefinition& definition,
             const PrintOptions& options, std::ostream& out)
      : report_(report), definition_(definition), options_(options), out_(out) {}

  void Render() {
    const std::string style = kStyle;
    out_ << "<!DOCTYPE html>\n<html lang=\"" << Html(options_.language) << "\">\n<head>\n"
         << "<meta charset=\"utf-8\">\n"
         << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'sha256-"
         << render::Sha256Base64(style) << "'; base-uri 'none'; form-action 'none'\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<meta name=\"generator\" content=\"nrw\">\n";
    if (!definition_.captions.author.empty())
      out_ << "<meta name=\"author\" content=\"" << Html(definition_.captions.author) << "\">\n";
    out_ << "<title>" << Html(report_.title) << "</title>\n"
         << "<style>" << style << "</style>\n</head>\n<body>\n";
    out_ << "<header class=\"relatorio\">\n<h1>" << Html(report_.title) << "</h1>\n";
    if (!report_.period.empty())
      out_ << "<p class=\"periodo\">" << Html(report_.period) << "</p>\n";
    for (const std::string& filter : report_.filters)
      out_ << "<p class=\"filtro\">" << Html(filter) << "</p>\n";
    out_ << "</header>\n";
    // Tables writes nothing in this case, as both of its flags stay false, so this sentence is the
    // whole body below the header.
    if (report_.lines.empty())
      out_ << "<p class=\"vazio\">Nenhuma linha a imprimir para os parâmetros informados.</p>\n";
    Tables();
    out_ << "</body>\n</html>\n";
  }

 private:
  size_t Columns() const { return report_.months.size(); }
  // Every column of a table: the titles', the months, the period's, the trend's.
  size_t Width() const { return Columns() + (report_.periodColumn ? 3 : 2); }

  // Lines arrive in print order and are grouped by their block number: a new block starts a new
  // tbody, and also a new table when the heading changes or a page end was asked for. The two
  // flags record which tags are open, so that each is closed once and in the right order.
  void Tables() {
    const std::vector<ReportLine>& lines = report_.lines;
    bool inTable = false, inBody = false;
    // Makes the first line count as a change of block, which opens the first table; no line may
    // therefore carry block -1.
    int block = -1;
    size_t heading = 0;
    for (const ReportLine& line : lines) {
      if (line.block != block) {
        // Heading and page end are looked at only where the block changes, so the first line of a
        // block decides for all of it. With no table open yet one is always started, whatever the
        // initial value of heading.
        const bool newTable = !inTable || line.pageEndBefore || line.heading != heading;
        if (inBody)
          out_ << "</tbody>\n";
        inBody = false;
        if (newTable) {
          if (inTable)
            out_ << "</table>\n</section>\n";
          OpenTable(line);
          heading = line.heading;
          inTable = true;
        }
        out_ << "<tbody>\n";
        inBody = true;
        block = line.block;
      }
      Line(line);
    }
    if (inBody)
      out_ << "</tbody>\n";
    if (inTable)
      out_ << "</table>\n</section>\n";
  }

  void OpenTable(const ReportLine& first) {
    out_ << (first.pageEndBefore ? "<section class=\"pagina quebra\">\n"
                                 : "<section class=\"pagina\">\n");
    out_ << "<table>\n<thead>\n<tr class=\"pagina\"><th colspan=\"" << Width() << "\">";
    const std::vector<std::string>& heading = report_.headings[first.heading];
    for (size_t i = 0; i < heading.size(); ++i) {
      out_ << "<span class=\"" << (i == 0 ? "heading" : "heading-right") << "\">"
           << Html(heading[i]) << "</span>";
    }
    out_ << "</th></tr>\n<tr class=\"meses\"><td></td>";
    for (size_t k = 0; k < Columns(); ++k) {
      const render::Month& month = report_.months[k];
      // The datetime attribute takes the form year-month, so March 2024 gives 2024-03, while the
      // reader sees the name from monthNames at the same index.
      out_ << fmt::format(
          "<th scope=\"col\"><time datetime=\"{:04}-{:02}\">{}<small>{:04}</small>"
          "</time></th>",
          month.year, month.month, Html(report_.monthNames[k]), month.year);
    }
    // The same condition decides the extra column in Width and Line; all three must agree or the
    // cells shift against their headings.
    if (report_.periodColumn) {
      const PeriodColumnCaption& period = definition_.captions.periodColumn;
      out_ << "<th scope=\"col\" class=\"periodo\">" << Html(period.heading) << "<small>"
           << Html(period.subheading) << "</small></th>";
    }
    out_ << "<th scope=\"col\" class=\"tendencia\">Tendência</th></tr>\n</thead>\n";
  }

  void Line(const ReportLine& line) {
    switch (line.kind) {
      case LineKind::Rule:
        return;  // group lines carry their own rules
      case LineKind::GroupOpening:
      case LineKind::GroupClosing:
        out_ << "<tr class=\"" << (line.kind == LineKind::GroupOpening ? "opening" : "closing")
             << " level" << line.level << "\"><th scope=\"rowgroup\" colspan=\"" << Width() << "\">"
             << Html(line.title) << "</th></tr>\n";
        return;
      default:
        break;
    }
    // Any kind left that is neither Detail nor Breakdown is styled as a subtotal, for example
    // "subtotal level2".
    const bool main = line.kind == LineKind::Detail;
    std::string classes = main ? "detail"
                          : line.kind == LineKind::Breakdown
                              ? "breakdown"
                              : "subtotal level" + std::to_string(line.level);
    // The breakdown rule in kStyle is more specific than the level rules, so such a row is
    // indented by 20px at every level.
    if (line.kind == LineKind::Subtotal && line.breakdown)
      classes += " breakdown";
    out_ << "<tr class=\"" << classes << "\"><th scope=\"row\">" << Html(line.title) << "</th>";
    for (const render::Cell& cell : line.cells)
      out_ << "<td>" << Html(cell.text) << "</td>";
    if (report_.periodColumn)
      out_ << "<td class=\"periodo\">" << Html(line.total.text) << "</td>";
    // The cell is written for every row, empty unless it is a main row, to keep the row as wide as
    // Width says.
    out_ << "<td class=\"tendencia\">" << (main ? Svg(line) : std::string()) << "</td></tr>\n";
  }

  const ReportLines& report_;
  const ReportDefinition& definition_;
  const PrintOptions& options_;
  std::ostream& out_;
};

}  // namespace

void RenderHtml(const Document& document, const ReportDefinition& definition,
                const PrintOptions& options, std::ostream& out) {
  const ReportLines report = render::ReadReportLines(document, definition);
  HtmlReport(report, definition, options, out).Render();
  // A failed write leaves the stream in its failed state and later writes do nothing, so one check
  // at the end covers them all. Part of the page may already have been written by then.
  if (!out)
    throw Exception("cannot write the HTML");
}

}  // namespace nrw
