// The report as an XLSX workbook, written with libxlsxwriter.
//
// "Relatório" is the report as printed: the title, period, emission and filters on top, the
// month names as column heads (frozen below them with the titles' column), then every report
// line in print order. The page headings are not repeated; the rows of each outermost group
// open instead with a bold line holding the page heading's first text. Group opening lines
// and subtotals are bold. Rows carry outline levels by the group they belong to: a row of
// figures the depth of its group (1 the outermost level), an opening or closing line or a
// subtotal of a level-n group level n - 1, so the spreadsheet's outline buttons, on the
// opening lines, fold a group at any level. Values are number cells: money "#,##0.00",
// counts "0", hours as decimal hours "#,##0.00 h" (43.5 is 43 h 30 min, so sums and averages
// work on them as they are); a blank of the report stays an empty cell.
//
// "Dados" holds one row per group, detail or breakdown line and month (each group level's
// code and name, type, title, the month as a date, the value, 0 where the report is blank),
// as an Excel table with filters; a code written as a whole number is a number cell, any
// other (such as "01.02" or "01") text. "Parâmetros" lists the run's parameters. Texts are
// cleaned as in the other formats.
#include <unistd.h>  // mkstemp, close
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>  // std::size
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/DateTime.h"
#include "nrw/Render.h"
#include "nrw/Utf8.h"
#include "render/CleanText.h"
#include "render/DataColumns.h"
#include "render/ReportLines.h"

namespace nrw {
namespace {

using render::CleanText;
using render::LineKind;
using render::Measure;
using render::ReportLine;

// A temporary file for the workbook, removed when this object goes.
class TemporaryFile {
 public:
  TemporaryFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nrw-xlsx-XXXXXX").string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
      throw Exception("xlsx: cannot create a temporary file in " +
                      std::filesystem::temp_directory_path().string());
    close(descriptor);
    path_ = std::move(pattern);
  }
  ~TemporaryFile() { std::remove(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Path() const { return path_; }

  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in)
      throw Exception("xlsx: cannot read back " + path_);
    return std::move(bytes).str();
  }

 private:
  std::string path_;
};

// An open workbook; freed unwritten unless Close is called.
class Workbook {
 public:
  explicit Workbook(const std::string& path) {
    lxw_workbook_options options{};
    options.use_zip64 = LXW_TRUE;
    workbook_ = workbook_new_opt(path.c_str(), &options);
    if (workbook_ == nullptr)
      throw Exception("xlsx: cannot create the workbook");
  }
  ~Workbook() {
    if (workbook_ != nullptr)
      lxw_workbook_free(workbook_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_workbook* Get() const { return workbook_; }

  void Close() {
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
      throw Exception(std::string("xlsx: cannot write the workbook: ") + lxw_strerror(error));
  }

 private:
  lxw_workbook* workbook_ = nullptr;
};

void Check(lxw_error error) {
  if (error != LXW_NO_ERROR)
    throw Exception(std::string("xlsx: ") + lxw_strerror(error));
}

// Widest text of a column, in characters, for a fitted width.
class ColumnWidths {
 public:
  explicit ColumnWidths(size_t columns) : widths_(columns, 0) {}
  void Text(size_t column, std::string_view text) {
    widths_[column] = std::max(widths_[column], CountCodePoints(text));
  }
  // A plain decimal as "#,##0.00 h" shows it; blank is 0.
  void Number(size_t column, std::string_view plain) {
    const bool negative = plain.starts_with('-');
    const size_t point = std::min(plain.find('.'), plain.size());
    const size_t digits = std::max<size_t>(1, point - negative);
    const size_t shown = negative + digits + (digits - 1) / 3 + std::size(",00 h") - 1;
    widths_[column] = std::max(widths_[column], shown);
  }
  void Apply(lxw_worksheet* sheet) const {
    for (size_t column = 0; column < widths_.size(); ++column) {
      const double width = std::clamp<double>(static_cast<double>(widths_[column]) + 2, 6, 80);
      Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(column),
                                 static_cast<lxw_col_t>(column), width, nullptr));
    }
  }

 private:
  std::vector<size_t> widths_;
};

struct Formats {
  lxw_format* title;
  lxw_format* bold;
  lxw_format* head;
  lxw_format* detail;
  lxw_format* money;
  lxw_format* count;
  lxw_format* hours;
  lxw_format* month;

  explicit Formats(lxw_workbook* workbook) {
    title = workbook_add_format(workbook);
    format_set_bold(title);
    format_set_font_size(title, 14);
    bold = workbook_add_format(workbook);
    format_set_bold(bold);
    head = workbook_add_format(workbook);
    format_set_bold(head);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_bottom(head, LXW_BORDER_THIN);
    detail = workbook_add_format(workbook);
    format_set_indent(detail, 1);
    money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00");
    count = workbook_add_format(workbook);
    format_set_num_format(count, "0");
    hours = workbook_add_format(workbook);
    format_set_num_format(hours, "#,##0.00\" h\"");
    month = workbook_add_format(workbook);
    format_set_num_format(month, "yyyy-mm");
  }

  lxw_format* Of(Measure measure) const {
    switch (measure) {
      case Measure::Money:
        return money;
      case Measure::Hours:
        return hours;
      case Measure::Count:
        break;
    }
    return count;
  }
};

// A "YYYY-MM-DD" that the reader checked, in the locale's short date form.
std::string EmissionText(std::string_view iso, const LocaleSettings& locale) {
  TDateTime date = 0;
  TryParseIsoDate(iso, date);
  return DateToStr(date, locale);
}

// The text as written: cleaned.
void WriteText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::string_view text,
               lxw_format* format = nullptr) {
  if (!text.empty())
    Check(worksheet_write_string(sheet, row, column, CleanText(text).c_str(), format));
}

// A whole number as written (no leading zero, at most 15 digits) as a number cell, any
// other code as text.
void WriteCode(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::string_view code) {
  long long number = 0;
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), number);
  const std::string_view digits = code.substr(code.starts_with('-') ? 1 : 0);
  const bool whole = !digits.empty() && error == std::errc() && end == code.data() + code.size() &&
                     digits.size() < 16 && (digits.size() == 1 || digits.front() != '0');
  if (whole)
    Check(worksheet_write_number(sheet, row, column, static_cast<double>(number), nullptr));
  else
    WriteText(sheet, row, column, code);
}

void SetOutline(lxw_worksheet* sheet, lxw_row_t row, int level) {
  if (level <= 0)
    return;
  lxw_row_col_options options{};
  options.level = static_cast<uint8_t>(level);
  Check(worksheet_set_row_opt(sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &options));
}

void WriteReportSheet(lxw_worksheet* sheet, const Formats& formats,
                      const render::ReportLines& report, const ReportDefinition& definition,
                      const LocaleSettings& locale) {
  const auto& months = report.months;
  ColumnWidths widths(1 + months.size());
  lxw_row_t row = 0;
  WriteText(sheet, row++, 0, report.title, formats.title);
  if (!report.period.empty())
    WriteText(sheet, row++, 0, report.period);
  if (!report.emission.empty())
    WriteText(sheet, row++, 0,
              definition.captions.emission + EmissionText(report.emission, locale));
  for (const std::string& filter : report.filters)
    WriteText(sheet, row++, 0, filter);
  ++row;

  const lxw_row_t headRow = row++;
  const std::string& titleHead = definition.captions.titleColumn;
  WriteText(sheet, headRow, 0, titleHead, formats.head);
  widths.Text(0, titleHead);
  for (size_t column = 0; column < months.size(); ++column) {
    const std::string head =
        LongMonthName(months[column].month, locale) + " " + std::to_string(months[column].year);
    WriteText(sheet, headRow, static_cast<lxw_col_t>(column + 1), head, formats.head);
    widths.Text(column + 1, head);
  }
  worksheet_freeze_panes(sheet, headRow + 1, 1);
  worksheet_outline_settings(sheet, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);

  const render::GroupPart* outermost = nullptr;
  for (const ReportLine& line : report.lines) {
    if (line.kind == LineKind::Rule)
      continue;
    const render::GroupKey& key = report.KeyOf(line);
    if (outermost == nullptr || key.parts.front() != *outermost) {
      outermost = &key.parts.front();
      const std::vector<std::string>& heading = report.headings[line.heading];
      const std::string_view text = !heading.empty()           ? heading.front()
                                    : !outermost->name.empty() ? outermost->name
                                                               : outermost->code;
      WriteText(sheet, row, 0, text, formats.bold);
      widths.Text(0, text);
      ++row;
    }
    const bool groupLine = line.kind == LineKind::GroupOpening ||
                           line.kind == LineKind::GroupClosing || line.kind == LineKind::Subtotal;
    SetOutline(sheet, row, groupLine ? line.level - 1 : key.Depth());
    const bool bold = line.kind == LineKind::GroupOpening || line.kind == LineKind::Subtotal;
    WriteText(sheet, row, 0, line.title,
              bold                               ? formats.bold
              : line.kind == LineKind::Breakdown ? formats.detail
                                                 : nullptr);
    widths.Text(0, line.title);
    if (line.HasFigures()) {
      lxw_format* format = formats.Of(line.measure);
      for (size_t column = 0; column < months.size(); ++column) {
        const render::Cell& cell = line.cells[column];
        if (cell.plain.empty())
          continue;
        Check(worksheet_write_number(sheet, row, static_cast<lxw_col_t>(column + 1), cell.number,
                                     format));
        widths.Number(column + 1, cell.plain);
      }
    }
    ++row;
  }
  widths.Apply(sheet);
}

void WriteDataSheet(lxw_worksheet* sheet, const Formats& formats, const render::ReportLines& report,
                    const ReportDefinition& definition) {
  // The table keeps its heads' texts: they must outlive the writing.
  std::vector<std::string> heads;
  for (const std::string_view column : render::DataColumns(definition))
    heads.push_back(CleanText(column));
  const size_t columns = heads.size();
  const size_t groupColumns = 2 * definition.groups.size();
  const auto typeColumn = static_cast<lxw_col_t>(groupColumns);
  const lxw_col_t titleColumn = typeColumn + 1, monthColumn = typeColumn + 2,
                  valueColumn = typeColumn + 3;
  ColumnWidths widths(columns);
  for (size_t column = 0; column < columns; ++column) {
    WriteText(sheet, 0, static_cast<lxw_col_t>(column), heads[column], formats.bold);
    widths.Text(column, heads[column]);
  }
  std::vector<lxw_datetime> months;
  for (const render::Month& month : report.months)
    months.push_back({month.year, month.month, 1, 0, 0, 0});
  widths.Text(monthColumn, "0000-00");

  lxw_row_t row = 1;
  for (const ReportLine& line : report.lines) {
    if (!line.IsDataRow())
      continue;
    const std::vector<render::GroupPart>& parts = report.KeyOf(line).parts;
    for (size_t level = 0; level < parts.size(); ++level) {
      widths.Text(2 * level, parts[level].code);
      widths.Text(2 * level + 1, parts[level].name);
    }
    widths.Text(titleColumn, line.title);
    lxw_format* format = formats.Of(line.measure);
    for (size_t column = 0; column < months.size(); ++column, ++row) {
      for (size_t level = 0; level < parts.size(); ++level) {
        WriteCode(sheet, row, static_cast<lxw_col_t>(2 * level), parts[level].code);
        WriteText(sheet, row, static_cast<lxw_col_t>(2 * level + 1), parts[level].name);
      }
      Check(worksheet_write_number(sheet, row, typeColumn, line.type, nullptr));
      WriteText(sheet, row, titleColumn, line.title);
      Check(worksheet_write_datetime(sheet, row, monthColumn, &months[column], formats.month));
      Check(worksheet_write_number(sheet, row, valueColumn, line.cells[column].number, format));
      widths.Number(valueColumn, line.cells[column].plain);
    }
  }
  // A table needs a row below its heads.
  if (row > 1) {
    std::vector<lxw_table_column> tableColumns(columns);
    std::vector<lxw_table_column*> columnList;
    for (size_t column = 0; column < columns; ++column) {
      tableColumns[column].header = heads[column].data();
      columnList.push_back(&tableColumns[column]);
    }
    columnList.push_back(nullptr);
    lxw_table_options options{};
    std::string name = "Dados";
    options.name = name.data();
    options.style_type = LXW_TABLE_STYLE_TYPE_MEDIUM;
    options.style_type_number = 2;
    options.columns = columnList.data();
    Check(worksheet_add_table(sheet, 0, 0, row - 1, static_cast<lxw_col_t>(columns - 1), &options));
  }
  worksheet_freeze_panes(sheet, 1, 0);
  widths.Apply(sheet);
}

void WriteParameterSheet(lxw_worksheet* sheet, const Formats& formats,
                         const ReportDefinition& definition, const XlsxOptions& options) {
  const std::string heads[] = {"Parâmetro", "Descrição", "Valor", "Opção"};
  ColumnWidths widths(std::size(heads));
  for (size_t column = 0; column < std::size(heads); ++column) {
    WriteText(sheet, 0, static_cast<lxw_col_t>(column), heads[column], formats.bold);
    widths.Text(column, heads[column]);
  }
  lxw_row_t row = 1;
  for (const auto& [name, value] : options.parameters) {
    WriteText(sheet, row, 0, name);
    widths.Text(0, name);
    WriteText(sheet, row, 2, value);
    widths.Text(2, value);
    if (const ParamDef* parameter = definition.FindParameter(name)) {
      WriteText(sheet, row, 1, parameter->caption);
      widths.Text(1, parameter->caption);
      for (const ChoiceDef& choice : parameter->choices) {
        if (choice.value == value) {
          WriteText(sheet, row, 3, choice.text);
          widths.Text(3, choice.text);
        }
      }
    }
    ++row;
  }
  worksheet_freeze_panes(sheet, 1, 0);
  widths.Apply(sheet);
}

}  // namespace

std::string RenderXlsx(const Document& document, const ReportDefinition& definition,
                       const XlsxOptions& options) {
  const render::ReportLines report = render::ReadReportLines(document, definition);
  TemporaryFile file;
  {
    Workbook workbook(file.Path());
    const Formats formats(workbook.Get());
    lxw_worksheet* reportSheet = workbook_add_worksheet(workbook.Get(), "Relatório");
    lxw_worksheet* dataSheet = workbook_add_worksheet(workbook.Get(), "Dados");
    lxw_worksheet* parameterSheet = workbook_add_worksheet(workbook.Get(), "Parâmetros");
    if (reportSheet == nullptr || dataSheet == nullptr || parameterSheet == nullptr)
      throw Exception("xlsx: cannot add the worksheets");
    WriteReportSheet(reportSheet, formats, report, definition, options.locale);
    WriteDataSheet(dataSheet, formats, report, definition);
    WriteParameterSheet(parameterSheet, formats, definition, options);

    std::string title = CleanText(report.title);
    std::string author = CleanText(definition.captions.author);
    lxw_doc_properties properties{};
    properties.title = title.data();
    if (!author.empty())
      properties.author = author.data();
    properties.created = options.created;
    Check(workbook_set_properties(workbook.Get(), &properties));
    workbook.Close();
  }
  return file.Contents();
}

}  // namespace nrw
