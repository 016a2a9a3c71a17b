// Reads a printed document into the report that the pdf and html renderers lay out (see
// PrintedReport.h).
#include "render/PrintedReport.h"

#include <algorithm>
#include <charconv>

#include "nrw/NameCompare.h"
#include "nrw/Strings.h"
#include "render/CleanText.h"

namespace nrw::printed {
namespace {

using render::CleanText;

// The value of `name` in a section's snapshot; empty when it is not there.
std::string_view ValueOf(const PrintedSection& section, std::string_view name) {
  // The first match wins. An absent name and an empty value look the same to the caller, and the
  // view returned points into the section.
  for (const auto& [valueName, value] : section.values) {
    if (SameName(valueName, name))
      return value;
  }
  return {};
}

// The whole text must be a number that fits an int: "12" gives 12, while "", "12x" and an
// overflowing number give the fallback.
int ToInt(std::string_view text, int fallback) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// "2025-01" -> "01/2025"; empty for anything else.
std::string MonthYear(std::string_view key) {
  if (key.size() != 7 || key[4] != '-')
    return {};
  for (size_t i = 0; i < key.size(); ++i) {
    if (i != 4 && (key[i] < '0' || key[i] > '9'))
      return {};
  }
  return std::string(key.substr(5, 2)) + "/" + std::string(key.substr(0, 4));
}

// The marker set beside the line decides; without a known one, section 10 counts as a group line
// and other sections as indicators.
LineKind KindOf(std::string_view linha, int section) {
  if (linha == "grupo")
    return LineKind::Group;
  if (linha == "total")
    return LineKind::Total;
  if (linha == "detalhe")
    return LineKind::Detail;
  if (linha == "indicador")
    return LineKind::Indicator;
  return section == 10 ? LineKind::Group : LineKind::Indicator;
}

// `text` itself when it is clean, else its repaired copy kept in `store`.
std::string_view Clean(std::string_view text, std::deque<std::string>& store) {
  // Printable ASCII needs no repair, so such a text costs one scan and no copy.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
  });
  if (plain)
    return text;
  std::string clean = CleanText(text);
  if (clean == text)
    return text;
  // A deque keeps its elements in place as it grows at the end, so views of texts repaired earlier
  // stay valid; a vector could move them.
  return store.emplace_back(std::move(clean));
}

std::vector<std::string> HeadingTexts(const PrintedSection& section, const SectionLayout* layout) {
  std::vector<std::string> texts;
  if (layout == nullptr)
    return texts;
  for (const FieldLayout& field : layout->fields) {
    // The page number is left out because ReadPrintedReport starts a new heading entry at each
    // difference, and the number would make pages differ that are otherwise alike.
    if (field.name == kPageNumberField || field.name == kRuleField)
      continue;
    const std::string_view value = StripBlanks(ValueOf(section, field.name));
    if (!value.empty())
      texts.push_back(CleanText(field.label) + CleanText(value));
  }
  return texts;
}

// The first snapshot of the run; the run's own values stand in every one.
void ReadRunValues(const PrintedSection& first, const ReportDefinition& definition,
                   PrintedReport& report) {
  // Without a readable count no key is taken and the columns are inferred from the rows later.
  // With a count of 2, nrwMes1 and nrwMes2 are read; one that is absent leaves an empty key, so
  // the following months keep their column.
  const int months = ToInt(ValueOf(first, "nrwMeses"), -1);
  if (months >= 0) {
    for (int k = 1; k <= months; ++k)
      report.monthKeys.emplace_back(ValueOf(first, "nrwMes" + std::to_string(k)));
  }
  const std::string from = MonthYear(ValueOf(first, "nrwPeriodoInicial"));
  const std::string to = MonthYear(ValueOf(first, "nrwPeriodoFinal"));
  if (!from.empty() && !to.empty())
    report.period = "Competência: " + from + " a " + to;
  const std::pair<const char*, const char*> filters[] = {
      {"nrwFiltroEmpresa", "Empresas: "},
      {"nrwFiltroEstab", "Filiais: "},
      {"nrwFiltroClassifOrgan", "Organogramas: "},
  };
  for (const auto& [name, caption] : filters) {
    const std::string_view text = ValueOf(first, name);
    if (!text.empty())
      report.filters.push_back(caption + CleanText(text));
  }
  report.title = CleanText(definition.title);
}

}  // namespace

PrintedReport ReadPrintedReport(const Document& document, const ReportDefinition& definition) {
  PrintedReport report;
  // Set before the early return, so a document without sections still yields a titled report.
  report.title = CleanText(definition.title);
  if (document.sections.empty())
    return report;
  ReadRunValues(document.sections.front(), definition, report);

  const SectionLayout* pageHeading = definition.FindSection(1);
  const SectionLayout* monthHeading = definition.FindSection(8);
  const SectionLayout* groupLine = definition.FindSection(10);
  const SectionLayout* row = definition.FindSection(11);

  // Starts at the number of month keys and grows when a row prints text further right; the rows,
  // names and keys are cut or padded to it at the end.
  int columns = static_cast<int>(report.monthKeys.size());
  bool haveMonthNames = false;
  bool pageEndPending = false;
  bool groupClosed = false;
  int group = 0;
  for (const PrintedSection& section : document.sections) {
    if (section.pageHeading) {
      // Page heading sections make no line of their own, so a page end asked there stays pending
      // until the next line takes it.
      pageEndPending = pageEndPending || section.pageEndAsked;
      // Only the first month heading with fields is read. Field 0 is the title and the rest are
      // month names, kept even when blank so that each stays over its column.
      if (section.section == 8 && !haveMonthNames && monthHeading != nullptr &&
          !monthHeading->fields.empty()) {
        haveMonthNames = true;
        const std::string_view title = StripBlanks(ValueOf(section, monthHeading->fields[0].name));
        if (!title.empty())
          report.title = CleanText(title);
        for (size_t f = 1; f < monthHeading->fields.size(); ++f)
          report.monthNames.push_back(
              CleanText(StripBlanks(ValueOf(section, monthHeading->fields[f].name))));
      }
      continue;
    }
    ReportLine line;
    const auto clean = [&](std::string_view text) { return Clean(text, report.repaired); };
    if (section.section == 9) {
      line.kind = LineKind::Rule;
    } else if ((section.section == 10 && groupLine != nullptr && !groupLine->fields.empty()) ||
               (section.section == 11 && row != nullptr && !row->fields.empty())) {
      const SectionLayout& layout = section.section == 10 ? *groupLine : *row;
      line.kind = KindOf(ValueOf(section, "nrwLinha"), section.section);
      line.title = clean(StripBlanks(ValueOf(section, layout.fields[0].name)));
      if (line.kind == LineKind::Group || line.kind == LineKind::Total) {
        line.level = ToInt(ValueOf(section, "nrwNivel"), 1);
      } else {
        // Field 0 is the title, so field f is column f counted from 1 and pairs with nrwV followed
        // by f. A non-blank text in field 3 raises the column count to at least 3.
        for (size_t f = 1; f < layout.fields.size(); ++f) {
          line.cells.push_back(clean(StripBlanks(ValueOf(section, layout.fields[f].name))));
          line.plain.push_back(ValueOf(section, "nrwV" + std::to_string(f)));
          if (!line.cells.back().empty() && columns < static_cast<int>(f))
            columns = static_cast<int>(f);
        }
      }
    } else {
      continue;
    }
    if (line.kind != LineKind::Rule) {
      // The number goes up on the first line after a level 1 total, not on the total itself. Rules
      // do not count as that line: total, rule, group line are numbered 0, 0, 1.
      if (groupClosed) {
        ++group;
        groupClosed = false;
      }
      if (line.kind == LineKind::Total && line.level == 1)
        groupClosed = true;
    }
    line.group = group;
    std::vector<std::string> heading = HeadingTexts(section, pageHeading);
    // Only the latest entry is compared, so headings A, B, A make three entries. The first line
    // adds one in any case, which keeps the index below valid.
    if (report.headings.empty() || report.headings.back() != heading)
      report.headings.push_back(std::move(heading));
    line.heading = report.headings.size() - 1;
    line.pageEndBefore = pageEndPending;
    pageEndPending = false;
    report.lines.push_back(std::move(line));
  }

  // Neither keys nor printed cells gave a width, so the month names that are not blank are
  // counted.
  if (columns == 0)
    for (const std::string& name : report.monthNames)
      columns += name.empty() ? 0 : 1;
  // From here names, keys and each row's cells and plain values have the same length and can be
  // indexed together. No printed text is cut off a row, since the count already covers each cell
  // that had one.
  report.monthNames.resize(static_cast<size_t>(columns));
  report.monthKeys.resize(static_cast<size_t>(columns));
  for (ReportLine& line : report.lines) {
    if (line.kind == LineKind::Indicator || line.kind == LineKind::Detail) {
      line.cells.resize(static_cast<size_t>(columns));
      line.plain.resize(static_cast<size_t>(columns));
    }
  }
  report.groups = report.lines.empty() ? 0 : group + 1;
  return report;
}

}  // namespace nrw::printed
