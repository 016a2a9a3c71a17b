// The report as CSV: the rows of the "Dados" sheet (one per group, indicator line and month),
// quoted as RFC 4180 has it (a field holding the separator, a quote or a line break is
// quoted, quotes doubled; lines end in CR LF). Months are ISO dates of their first day;
// values are plain decimals with the chosen decimal mark and never a thousands separator;
// a month the report leaves blank (nothing, or 0) is 0.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/Render.h"
#include "render/DataColumns.h"
#include "render/ReportLines.h"

namespace nrw {
namespace {

class CsvWriter {
 public:
  explicit CsvWriter(const CsvOptions& options) : options_(options) {}

  void Field(std::string_view text) {
    Separate();
    if (text.find_first_of(specials_) == std::string_view::npos) {
      out_ += text;
      return;
    }
    out_ += '"';
    for (const char c : text) {
      if (c == '"')
        out_ += '"';
      out_ += c;
    }
    out_ += '"';
  }

  // A plain decimal ('.' as the point) written with the decimal mark.
  void Number(std::string_view plain) {
    if (plain.empty())
      plain = "0";
    const size_t point = plain.find('.');
    if (point == std::string_view::npos || options_.decimalMark == ".") {
      Field(plain);
      return;
    }
    std::string text(plain.substr(0, point));
    text += options_.decimalMark;
    text += plain.substr(point + 1);
    Field(text);
  }

  void EndRow() {
    out_ += "\r\n";
    first_ = true;
  }

  std::string& Text() { return out_; }

 private:
  void Separate() {
    if (!first_)
      out_ += options_.separator;
    first_ = false;
  }

  const CsvOptions& options_;
  const std::string specials_ = options_.separator + "\"\r\n";
  std::string out_;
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

std::string RenderCsv(const Document& document, const CsvOptions& options) {
  if (options.separator.empty() || options.separator.find_first_of("\"\r\n") != std::string::npos)
    throw Exception("the CSV separator may not be empty, a quote or a line break");
  const render::ReportLines report = render::ReadReportLines(document);
  CsvWriter csv(options);
  if (options.byteOrderMark)
    csv.Text() += "\xEF\xBB\xBF";
  for (const std::string_view column : render::kDataColumns)
    csv.Field(column);
  csv.EndRow();
  std::vector<std::string> months;
  for (const render::Month& month : report.run.months)
    months.push_back(IsoFirstDay(month));
  for (const render::ReportLine& line : report.lines) {
    if (!line.HasValues())
      continue;
    for (size_t column = 0; column < months.size(); ++column) {
      csv.Field(line.group.company);
      csv.Field(line.group.companyName);
      csv.Field(line.group.establishment);
      csv.Field(line.group.establishmentName);
      csv.Field(line.group.unit);
      csv.Field(line.group.unitName);
      csv.Field(std::to_string(line.type));
      csv.Field(line.title);
      csv.Field(months[column]);
      csv.Number(line.values[column]);
      csv.EndRow();
    }
  }
  return std::move(csv.Text());
}

}  // namespace nrw
