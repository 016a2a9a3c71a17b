// The report as an XLSX workbook, written with libxlsxwriter.
//
// "Relatório" is the report as printed: the title, period, emission and filters on top, the
// month names as column heads (frozen below them with the titles' column), then every report
// line in print order. The page headings are not repeated; the rows of each outermost group
// open instead with a bold line holding the page heading's first text. Group opening lines
// and subtotals are bold. Rows carry outline levels by the group they belong to: a row of
// figures the depth of its group (1 the outermost level), an opening or closing line of a
// level-n group level n - 1, a subtotal's rows level n, so the spreadsheet's outline
// buttons, on the opening lines, fold a group at any level, and folding to a level shows a
// group's subtotal, one row per line. Values are number cells: money "#,##0.00", counts "0",
// rates "0.00", hours as decimal hours "#,##0.00 h" (43.5 is 43 h 30 min, so sums and
// averages work on them as they are); a blank of the report stays an empty cell. Where the
// run prints the period column, its cells are formulas of the row's rule (PeriodRule): the
// sum of the month cells, their average over the months that count, or the quotient of the
// period cells of other rows of the group; each formula's cached value is what it computes
// from the cells it reads, so a corrected month cell recomputes it.
//
// "Dados" holds one row per group, detail or breakdown line and month (each group level's
// code and name, type, title, the month as a date, the value, 0 where the report is blank),
// as an Excel table with filters; a code written as a whole number is a number cell, any
// other (such as "01.02" or "01") text. Where the report has subtotals and the definition
// names a sheet for them, that sheet holds the same rows and the subtotals' rows, with a
// last column saying what each subtotal totals (empty for the rows of "Dados"), as a table
// of its own. "Parâmetros" lists the run's parameters. Texts are cleaned as in the other
// formats. Every sheet is written row after row, so that the library keeps one row in memory
// at a time (see AddTableToStreamedSheet).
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

#include <fmt/format.h>

#include <map>
#include <optional>
#include <tuple>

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

  void CopyTo(std::ostream& out) const {
    std::ifstream in(path_, std::ios::binary);
    out << in.rdbuf();
    if (!in)
      throw Exception("xlsx: cannot read back " + path_);
    if (!out)
      throw Exception("xlsx: cannot write the workbook");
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
    // Rows are written in order: each goes to the sheet's temporary file as the next begins.
    options.constant_memory = LXW_TRUE;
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
  lxw_format* boldDetail;
  lxw_format* money;
  lxw_format* count;
  lxw_format* decimal;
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
    boldDetail = workbook_add_format(workbook);
    format_set_indent(boldDetail, 1);
    format_set_bold(boldDetail);
    money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00");
    count = workbook_add_format(workbook);
    format_set_num_format(count, "0");
    decimal = workbook_add_format(workbook);
    format_set_num_format(decimal, "0.00");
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
      case Measure::Rate:
        return decimal;
      case Measure::Count:
        break;
    }
    return count;
  }

  // A period figure: as the months, but an average or a ratio of counts has decimals.
  lxw_format* OfPeriod(Measure measure, render::PeriodRule::Kind rule) const {
    if (measure == Measure::Count && rule != render::PeriodRule::Kind::Sum)
      return decimal;
    return Of(measure);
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

// A workbook is written in libxlsxwriter's constant-memory mode, each sheet row by row into a
// temporary file, so a large run's workbook takes little memory. The library refuses a table
// on such a sheet only because adding one writes its header cells, which could no longer go
// before the rows already written; here they were written first, as the sheet's first row,
// so the table is added as to a sheet held in memory, whose cells the streamed sheet never
// writes. The table and its parts go into the workbook either way (the tests read it back
// with openpyxl and LibreOffice).
lxw_error AddTableToStreamedSheet(lxw_worksheet* sheet, lxw_row_t lastRow, lxw_col_t lastColumn,
                                  lxw_table_options& options) {
  const uint8_t streamed = sheet->optimize;
  sheet->optimize = LXW_FALSE;
  const lxw_error added = worksheet_add_table(sheet, 0, 0, lastRow, lastColumn, &options);
  sheet->optimize = streamed;
  return added;
}

void SetOutline(lxw_worksheet* sheet, lxw_row_t row, int level) {
  if (level <= 0)
    return;
  lxw_row_col_options options{};
  options.level = static_cast<uint8_t>(level);
  Check(worksheet_set_row_opt(sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &options));
}

std::string CellName(lxw_row_t row, size_t column) {
  char name[32];
  lxw_rowcol_to_cell(name, row, static_cast<lxw_col_t>(column));
  return name;
}

// A number in a formula: its shortest exact text.
std::string FormulaNumber(double number) {
  return fmt::format("{}", number);
}

// The period cells of one group's rows, by type, as the rows are written: what a ratio's
// formula refers to.
struct PeriodCell {
  lxw_row_t row = 0;
  double value = 0;
};

// The formula of a row's period cell and the value it computes from the cells it reads;
// nothing where the rule makes no figure (an average of no month). `value` is empty where
// the formula gives empty text (a ratio over zero).
struct PeriodFormula {
  std::string formula;
  std::optional<double> value;
};

std::optional<PeriodFormula> FormulaOf(const ReportLine& line, lxw_row_t row,
                                       const std::map<int, PeriodCell>& group) {
  using Kind = render::PeriodRule::Kind;
  const render::PeriodRule& rule = line.rule;
  PeriodFormula result;
  switch (rule.kind) {
    case Kind::None:
      return std::nullopt;
    case Kind::Sum: {
      double sum = 0;
      for (const render::Cell& cell : line.cells)
        sum += cell.number;
      result.formula = line.cells.empty() ? "=0"
                                          : "=SUM(" + CellName(row, 1) + ":" +
                                                CellName(row, line.cells.size()) + ")";
      result.value = sum;
      return result;
    }
    case Kind::Average: {
      if (rule.months.empty())
        return std::nullopt;
      double sum = 0;
      std::string cells;
      // Consecutive columns as one range.
      for (size_t i = 0; i < rule.months.size();) {
        size_t last = i;
        while (last + 1 < rule.months.size() && rule.months[last + 1] == rule.months[last] + 1)
          ++last;
        cells += cells.empty() ? "" : ",";
        cells += CellName(row, static_cast<size_t>(rule.months[i]) + 1);
        if (last != i)
          cells += ":" + CellName(row, static_cast<size_t>(rule.months[last]) + 1);
        for (size_t k = i; k <= last; ++k)
          sum += line.cells[static_cast<size_t>(rule.months[k])].number;
        i = last + 1;
      }
      result.formula = "=SUM(" + cells + ")/" + std::to_string(rule.months.size());
      result.value = sum / static_cast<double>(rule.months.size());
      return result;
    }
    case Kind::Ratio: {
      const auto terms = [&](const std::vector<render::PeriodRule::Term>& list, double& value) {
        std::string text;
        value = 0;
        for (const render::PeriodRule::Term& term : list) {
          text += text.empty() ? "" : "+";
          if (term.type == 0) {
            text += FormulaNumber(term.constant);
            value += term.constant;
            continue;
          }
          const auto found = group.find(term.type);
          if (found == group.end()) {
            text += "0";
            continue;
          }
          text += CellName(found->second.row, line.cells.size() + 1);
          value += found->second.value;
        }
        return text;
      };
      double numerator = 0, denominator = 0;
      const std::string above = terms(rule.numerator, numerator);
      const std::string below = terms(rule.denominator, denominator);
      const std::string factor = rule.factor == 1 ? "" : "*" + FormulaNumber(rule.factor);
      result.formula = "=IF((" + below + ")=0,\"\",(" + above + ")/(" + below + ")" + factor + ")";
      if (denominator != 0)
        result.value = numerator / denominator * rule.factor;
      return result;
    }
  }
  return std::nullopt;
}

void WriteReportSheet(lxw_worksheet* sheet, const Formats& formats,
                      const render::ReportLines& report, const ReportDefinition& definition,
                      const LocaleSettings& locale) {
  const auto& months = report.months;
  const size_t periodColumn = months.size() + 1;
  ColumnWidths widths(1 + months.size() + (report.periodColumn ? 1 : 0));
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
  if (report.periodColumn) {
    const PeriodColumnCaption& caption = definition.captions.periodColumn;
    const std::string head = caption.heading +
                             (caption.heading.empty() || caption.subheading.empty() ? "" : " ") +
                             caption.subheading;
    WriteText(sheet, headRow, static_cast<lxw_col_t>(periodColumn), head, formats.head);
    widths.Text(periodColumn, head);
  }
  worksheet_freeze_panes(sheet, headRow + 1, 1);
  worksheet_outline_settings(sheet, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);

  const render::GroupPart* outermost = nullptr;
  // The rows of the group being written (its key and, for a subtotal, what it totals).
  std::tuple<size_t, std::string_view> groupOfCells{report.keys.size(), {}};
  std::map<int, PeriodCell> periodCells;
  for (const ReportLine& line : report.lines) {
    if (line.kind == LineKind::Rule)
      continue;
    const render::GroupKey& key = report.KeyOf(line);
    const bool ofWholeReport = key.parts.front().code.empty();
    if (!ofWholeReport && (outermost == nullptr || key.parts.front() != *outermost)) {
      outermost = &key.parts.front();
      const std::vector<std::string>& heading = report.headings[line.heading];
      const std::string_view text = !heading.empty()           ? heading.front()
                                    : !outermost->name.empty() ? outermost->name
                                                               : outermost->code;
      WriteText(sheet, row, 0, text, formats.bold);
      widths.Text(0, text);
      ++row;
    }
    const bool groupLine =
        line.kind == LineKind::GroupOpening || line.kind == LineKind::GroupClosing;
    SetOutline(sheet, row,
               groupLine                         ? line.level - 1
               : line.kind == LineKind::Subtotal ? line.level
                                                 : key.Depth());
    const bool bold = line.kind == LineKind::GroupOpening || line.kind == LineKind::Subtotal;
    WriteText(sheet, row, 0, line.title,
              bold && line.breakdown ? formats.boldDetail
              : bold                 ? formats.bold
              : line.breakdown       ? formats.detail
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
      if (report.periodColumn) {
        const std::tuple<size_t, std::string_view> group{line.key, line.subtotal};
        if (group != groupOfCells) {
          groupOfCells = group;
          periodCells.clear();
        }
        if (const std::optional<PeriodFormula> period = FormulaOf(line, row, periodCells)) {
          const auto column = static_cast<lxw_col_t>(periodColumn);
          lxw_format* periodFormat = formats.OfPeriod(line.measure, line.rule.kind);
          if (period->value)
            Check(worksheet_write_formula_num(sheet, row, column, period->formula.c_str(),
                                              periodFormat, *period->value));
          else
            Check(worksheet_write_formula_str(sheet, row, column, period->formula.c_str(),
                                              periodFormat, ""));
          widths.Number(periodColumn, line.total.plain);
          // Breakdown rows share their detail line's type: the detail line is the one meant.
          if (!line.breakdown)
            periodCells[line.type] = {row, period->value.value_or(0)};
        }
      }
    }
    ++row;
  }
  widths.Apply(sheet);
}

// The name of a table from a caption: letters, digits and '_' only, not starting with a
// digit.
std::string TableName(std::string_view caption) {
  std::string name;
  for (const char c : caption) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    name += plain ? c : '_';
  }
  if (name.empty() || (name.front() >= '0' && name.front() <= '9'))
    name.insert(0, "_");
  return name;
}

// `withSubtotals`: the subtotals' rows too, with the subtotal column; `tableName` the name
// of the sheet's table.
void WriteDataSheet(lxw_worksheet* sheet, const Formats& formats, const render::ReportLines& report,
                    const ReportDefinition& definition, bool withSubtotals,
                    const std::string& tableName) {
  // The table keeps its heads' texts: they must outlive the writing.
  std::vector<std::string> heads;
  for (const std::string_view column : render::DataColumns(definition))
    heads.push_back(CleanText(column));
  if (withSubtotals)
    heads.push_back(CleanText(definition.captions.subtotalColumn));
  const size_t columns = heads.size();
  const size_t groupColumns = 2 * definition.groups.size();
  const auto typeColumn = static_cast<lxw_col_t>(groupColumns);
  const lxw_col_t titleColumn = typeColumn + 1, monthColumn = typeColumn + 2,
                  valueColumn = typeColumn + 3, subtotalColumn = typeColumn + 4;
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
    if (!line.IsDataRow() && !(withSubtotals && line.kind == LineKind::Subtotal))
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
      if (withSubtotals)
        WriteText(sheet, row, subtotalColumn, line.subtotal);
    }
    if (withSubtotals)
      widths.Text(subtotalColumn, line.subtotal);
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
    std::string name = tableName;
    options.name = name.data();
    options.style_type = LXW_TABLE_STYLE_TYPE_MEDIUM;
    options.style_type_number = 2;
    options.columns = columnList.data();
    Check(AddTableToStreamedSheet(sheet, row - 1, static_cast<lxw_col_t>(columns - 1), options));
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

void RenderXlsx(const Document& document, const ReportDefinition& definition,
                const XlsxOptions& options, std::ostream& out) {
  const render::ReportLines report = render::ReadReportLines(document, definition);
  TemporaryFile file;
  {
    Workbook workbook(file.Path());
    const Formats formats(workbook.Get());
    lxw_worksheet* reportSheet = workbook_add_worksheet(workbook.Get(), "Relatório");
    lxw_worksheet* dataSheet = workbook_add_worksheet(workbook.Get(), "Dados");
    const std::string totalsName = CleanText(definition.captions.totalsSheet);
    const bool withTotals = report.hasSubtotals && !totalsName.empty();
    lxw_worksheet* totalsSheet =
        withTotals ? workbook_add_worksheet(workbook.Get(), totalsName.c_str()) : nullptr;
    lxw_worksheet* parameterSheet = workbook_add_worksheet(workbook.Get(), "Parâmetros");
    if (reportSheet == nullptr || dataSheet == nullptr || parameterSheet == nullptr ||
        (withTotals && totalsSheet == nullptr))
      throw Exception("xlsx: cannot add the worksheets");
    WriteReportSheet(reportSheet, formats, report, definition, options.locale);
    WriteDataSheet(dataSheet, formats, report, definition, false, "Dados");
    if (withTotals)
      WriteDataSheet(totalsSheet, formats, report, definition, true, TableName(totalsName));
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
  file.CopyTo(out);
}

std::string RenderXlsx(const Document& document, const ReportDefinition& definition,
                       const XlsxOptions& options) {
  std::ostringstream out;
  RenderXlsx(document, definition, options, out);
  return std::move(out).str();
}

}  // namespace nrw
