// The report as CSV: the rows of the "Dados" sheet (one per group, indicator line and month),
// quoted as RFC 4180 has it (a field holding the separator, a quote or a line break is
// quoted, quotes doubled; lines end in CR LF). Months are ISO dates of their first day;
// values are plain decimals with the chosen decimal mark and never a thousands separator;
// a month the report leaves blank (nothing, or 0) is 0. Text is cleaned as in the other
// formats, and text that a spreadsheet would run as a formula gets a leading apostrophe.
// With CsvOptions::subtotals the subtotals' rows come too, in print order, and every row
// ends with the subtotal column. The rows go to the stream as they are written.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/Render.h"
#include "render/CleanText.h"
#include "render/DataColumns.h"
#include "render/ReportLines.h"

namespace nrw {
namespace {

// Writes the fields of one row after another into a buffer that goes to the stream whenever
// it holds enough, so the file is never held whole: its rows repeat their groups' names.
class CsvWriter {
 public:
  CsvWriter(const CsvOptions& options, std::ostream& out) : options_(options), out_(out) {}

  // Database text: cleaned, made text where a spreadsheet would take it for a formula, and
  // quoted where it holds the separator or a quote.
  void Text(std::string_view text) { Written(FieldOf(text)); }

  // A text field as Text writes it, for a field that repeats on many rows.
  std::string FieldOf(std::string_view text) const {
    std::string clean;
    if (!render::IsPlainDecimal(text) && !text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
      clean += '\'';
    render::AppendCleanText(clean, text);
    return Quoted(std::move(clean));
  }

  // A field that FieldOf made.
  void Written(std::string_view field) {
    if (!first_)
      buffer_ += options_.separator;
    first_ = false;
    buffer_ += field;
  }

  // A plain decimal ('.' as the point) written with the decimal mark.
  void Number(std::string_view plain) {
    std::string number(plain.empty() ? std::string_view("0") : plain);
    const size_t point = number.find('.');
    if (point != std::string::npos)
      number.replace(point, 1, options_.decimalMark);
    Written(Quoted(number));
  }

  void Raw(std::string_view bytes) { buffer_ += bytes; }

  void EndRow() {
    buffer_ += "\r\n";
    first_ = true;
    if (buffer_.size() >= kFlushAt)
      Flush();
  }

  void Finish() { Flush(); }

 private:
  static constexpr size_t kFlushAt = 64 * 1024;

  // Quoted where it holds the separator, a quote or a line break, quotes doubled.
  std::string Quoted(std::string text) const {
    if (text.find_first_of(specials_) == std::string::npos)
      return text;
    std::string quoted = "\"";
    for (const char c : text) {
      if (c == '"')
        quoted += '"';
      quoted += c;
    }
    quoted += '"';
    return quoted;
  }

  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    if (!out_)
      throw Exception("cannot write the CSV");
  }

  const CsvOptions& options_;
  std::ostream& out_;
  const std::string specials_ = options_.separator + "\"\r\n";
  std::string buffer_;
  bool first_ = true;
};

std::string IsoFirstDay(const render::Month& month) {
  std::string text = std::to_string(month.year);
  text.insert(0, 4 - std::min<size_t>(4, text.size()), '0');
  text += month.month < 10 ? "-0" : "-";
  text += std::to_string(month.month);
  text += "-01";
  return text;
}

}  // namespace

CsvOptions CsvOptions::ForLocale(const LocaleSettings& locale) {
  if (locale.decimalSeparator == ",")
    return {";", ",", true};
  return {",", ".", false};
}

void RenderCsv(const Document& document, const ReportDefinition& definition,
               const CsvOptions& options, std::ostream& out) {
  if (options.separator.empty() || options.separator.find_first_of("\"\r\n") != std::string::npos)
    throw Exception("the CSV separator may not be empty, a quote or a line break");
  const render::ReportLines report = render::ReadReportLines(document, definition);
  CsvWriter csv(options, out);
  if (options.byteOrderMark)
    csv.Raw("\xEF\xBB\xBF");
  for (const std::string_view column : render::DataColumns(definition))
    csv.Text(column);
  if (options.subtotals)
    csv.Text(definition.captions.subtotalColumn);
  csv.EndRow();
  std::vector<std::string> months;
  for (const render::Month& month : report.months)
    months.push_back(csv.FieldOf(IsoFirstDay(month)));
  // The group's fields repeat on every row of its lines: made once per group.
  std::vector<std::string> group;
  size_t groupKey = report.keys.size();
  for (const render::ReportLine& line : report.lines) {
    if (!line.IsDataRow() && !(options.subtotals && line.kind == render::LineKind::Subtotal))
      continue;
    if (line.key != groupKey) {
      groupKey = line.key;
      group.clear();
      for (const render::GroupPart& part : report.KeyOf(line).parts) {
        group.push_back(csv.FieldOf(part.code));
        group.push_back(csv.FieldOf(part.name));
      }
    }
    const std::string type = csv.FieldOf(std::to_string(line.type));
    const std::string title = csv.FieldOf(line.title);
    const std::string subtotal = options.subtotals ? csv.FieldOf(line.subtotal) : std::string();
    for (size_t column = 0; column < months.size(); ++column) {
      for (const std::string& field : group)
        csv.Written(field);
      csv.Written(type);
      csv.Written(title);
      csv.Written(months[column]);
      csv.Number(line.cells[column].plain);
      if (options.subtotals)
        csv.Written(subtotal);
      csv.EndRow();
    }
  }
  csv.Finish();
}

}  // namespace nrw
