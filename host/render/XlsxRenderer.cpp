// The report as an XLSX workbook, written with libxlsxwriter.
//
// "Relatório" is the report as printed: the title, period and emission on top, the month
// names as column heads (frozen below them with the titles' column), then every report line
// in print order. The page headings are not repeated; a company's rows open instead with a
// bold line holding the company heading. Group opening lines are bold. Rows carry outline
// levels by the group they belong to: an indicator row the depth of its group (1 company,
// 2 establishment, 3 unit), an opening or closing line of a level-n group level n - 1, so
// the spreadsheet's outline buttons, on the opening lines, fold a unit, an establishment or a
// company. Values are number cells: money "#,##0.00", counts "0", hours as decimal hours
// "#,##0.00 h" (43.5 is 43 h 30 min, so sums and averages work on them as they are); a
// blank of the report stays an empty cell.
//
// "Dados" holds one row per group, indicator line and month (company, establishment and unit
// codes and names, type, title, the month as a date, the value, 0 where the report is
// blank), as an Excel table with filters. "Parâmetros" lists the run's parameters.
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
#include "render/DataColumns.h"
#include "render/ReportLines.h"

namespace nrw {
namespace {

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

std::string TwoDigits(int number) {
  return (number < 10 ? "0" : "") + std::to_string(number);
}

std::string MonthYear(const render::Month& month) {
  return TwoDigits(month.month) + "/" + std::to_string(month.year);
}

// "YYYY-MM-DD" in the locale's short date form; the text itself when it is not such a date.
std::string EmissionText(const std::string& iso, const LocaleSettings& locale) {
  TDateTime date = 0;
  if (!TryParseIsoDate(iso, date))
    return iso;
  return DateToStr(date, locale);
}

// Digits as a number cell, anything else as text.
void WriteCode(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& code) {
  if (code.empty())
    return;
  long long number = 0;
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), number);
  if (error == std::errc() && end == code.data() + code.size() && code.size() < 16)
    Check(worksheet_write_number(sheet, row, column, static_cast<double>(number), nullptr));
  else
    Check(worksheet_write_string(sheet, row, column, code.c_str(), nullptr));
}

void WriteText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& text,
               lxw_format* format = nullptr) {
  if (!text.empty())
    Check(worksheet_write_string(sheet, row, column, text.c_str(), format));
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
  const auto& months = report.run.months;
  ColumnWidths widths(1 + months.size());
  lxw_row_t row = 0;
  WriteText(sheet, row++, 0, definition.title, formats.title);
  if (!months.empty()) {
    WriteText(sheet, row++, 0,
              "Período: " + MonthYear(months.front()) + " a " + MonthYear(months.back()));
  }
  if (!report.run.emission.empty())
    WriteText(sheet, row++, 0, "Emissão: " + EmissionText(report.run.emission, locale));
  const std::pair<const char*, const std::string*> filters[] = {
      {"Empresas: ", &report.run.companyFilter},
      {"Filiais: ", &report.run.establishmentFilter},
      {"Organogramas: ", &report.run.unitFilter}};
  for (const auto& [label, filter] : filters) {
    if (!filter->empty())
      WriteText(sheet, row++, 0, label + *filter);
  }
  ++row;

  const lxw_row_t headRow = row++;
  WriteText(sheet, headRow, 0, "Indicador", formats.head);
  widths.Text(0, "Indicador");
  for (size_t column = 0; column < months.size(); ++column) {
    const std::string head =
        LongMonthName(months[column].month, locale) + " " + std::to_string(months[column].year);
    WriteText(sheet, headRow, static_cast<lxw_col_t>(column + 1), head, formats.head);
    widths.Text(column + 1, head);
  }
  worksheet_freeze_panes(sheet, headRow + 1, 1);
  worksheet_outline_settings(sheet, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);

  std::string company;
  bool first = true;
  for (const ReportLine& line : report.lines) {
    if (first || line.group.company != company) {
      first = false;
      company = line.group.company;
      const std::string heading = !line.companyHeading.empty()
                                      ? line.companyHeading
                                      : company + "-" + line.group.companyName;
      WriteText(sheet, row, 0, heading, formats.bold);
      widths.Text(0, heading);
      ++row;
    }
    SetOutline(sheet, row, line.HasValues() ? line.group.Depth() : line.level - 1);
    switch (line.kind) {
      case LineKind::Group:
        WriteText(sheet, row, 0, line.title, formats.bold);
        break;
      case LineKind::Total:
        WriteText(sheet, row, 0, line.title);
        break;
      case LineKind::Indicator:
      case LineKind::Detail: {
        WriteText(sheet, row, 0, line.title,
                  line.kind == LineKind::Detail ? formats.detail : nullptr);
        lxw_format* format = formats.Of(line.measure);
        for (size_t column = 0; column < months.size(); ++column) {
          if (line.values[column].empty())
            continue;
          Check(worksheet_write_number(sheet, row, static_cast<lxw_col_t>(column + 1),
                                       line.numbers[column], format));
          widths.Number(column + 1, line.values[column]);
        }
        break;
      }
    }
    widths.Text(0, line.title);
    ++row;
  }
  widths.Apply(sheet);
}

void WriteDataSheet(lxw_worksheet* sheet, const Formats& formats,
                    const render::ReportLines& report) {
  constexpr size_t kColumns = render::kDataColumns.size();
  ColumnWidths widths(kColumns);
  for (size_t column = 0; column < kColumns; ++column) {
    WriteText(sheet, 0, static_cast<lxw_col_t>(column), std::string(render::kDataColumns[column]),
              formats.bold);
    widths.Text(column, render::kDataColumns[column]);
  }
  std::vector<lxw_datetime> months;
  for (const render::Month& month : report.run.months)
    months.push_back({month.year, month.month, 1, 0, 0, 0});
  widths.Text(8, "0000-00");

  lxw_row_t row = 1;
  for (const ReportLine& line : report.lines) {
    if (!line.HasValues())
      continue;
    const render::GroupKey& group = line.group;
    widths.Text(0, group.company);
    widths.Text(1, group.companyName);
    widths.Text(2, group.establishment);
    widths.Text(3, group.establishmentName);
    widths.Text(4, group.unit);
    widths.Text(5, group.unitName);
    widths.Text(7, line.title);
    lxw_format* format = formats.Of(line.measure);
    for (size_t column = 0; column < months.size(); ++column, ++row) {
      WriteCode(sheet, row, 0, group.company);
      WriteText(sheet, row, 1, group.companyName);
      WriteCode(sheet, row, 2, group.establishment);
      WriteText(sheet, row, 3, group.establishmentName);
      WriteText(sheet, row, 4, group.unit);
      WriteText(sheet, row, 5, group.unitName);
      Check(worksheet_write_number(sheet, row, 6, line.type, nullptr));
      WriteText(sheet, row, 7, line.title);
      Check(worksheet_write_datetime(sheet, row, 8, &months[column], formats.month));
      Check(worksheet_write_number(sheet, row, 9, line.numbers[column], format));
      widths.Number(9, line.values[column]);
    }
  }
  // A table needs a row below its heads.
  if (row > 1) {
    std::vector<lxw_table_column> columns(kColumns);
    std::vector<std::string> heads(render::kDataColumns.begin(), render::kDataColumns.end());
    std::vector<lxw_table_column*> columnList;
    for (size_t column = 0; column < kColumns; ++column) {
      columns[column].header = heads[column].data();
      columnList.push_back(&columns[column]);
    }
    columnList.push_back(nullptr);
    lxw_table_options options{};
    std::string name = "Dados";
    options.name = name.data();
    options.style_type = LXW_TABLE_STYLE_TYPE_MEDIUM;
    options.style_type_number = 2;
    options.columns = columnList.data();
    Check(worksheet_add_table(sheet, 0, 0, row - 1, kColumns - 1, &options));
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
  const render::ReportLines report = render::ReadReportLines(document);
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
    WriteDataSheet(dataSheet, formats, report);
    WriteParameterSheet(parameterSheet, formats, definition, options);

    std::string title = definition.title;
    std::string author = "kvrIndicadores";
    lxw_doc_properties properties{};
    properties.title = title.data();
    properties.author = author.data();
    properties.created = options.created;
    Check(workbook_set_properties(workbook.Get(), &properties));
    workbook.Close();
  }
  return file.Contents();
}

}  // namespace nrw
