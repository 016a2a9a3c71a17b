// Fixed-width text of a printed document. Each section becomes one line laid out by its
// fields (each padded to its width in code points, one blank between fields), followed by
// blank lines up to the section's height; pages are separated by a form feed on a line of
// its own. A value wider than its field is written whole and pushes the rest of the line
// to the right: a figure is never cut. Trailing blanks are dropped.
#include <string>
#include <string_view>

#include "nrw/NameCompare.h"
#include "nrw/Render.h"
#include "nrw/Utf8.h"
#include "render/CleanText.h"

namespace nrw {
namespace {

void AppendPadded(std::string& line, std::string_view text, int width, Align align) {
  const size_t used = CountCodePoints(text);
  const size_t free = width > 0 && static_cast<size_t>(width) > used ? width - used : 0;
  const size_t before = align == Align::Right ? free : align == Align::Center ? free / 2 : 0;
  line.append(before, ' ');
  line.append(text);
  line.append(free - before, ' ');
}

std::string_view ValueOf(const PrintedSection& section, std::string_view name) {
  for (const auto& [valueName, value] : section.values) {
    if (SameName(valueName, name))
      return value;
  }
  return {};
}

std::string SectionLine(const PrintedSection& section, const SectionLayout& layout) {
  std::string line;
  bool first = true;
  for (const FieldLayout& field : layout.fields) {
    if (!first)
      line += ' ';
    first = false;
    if (field.name == kRuleField) {
      line.append(static_cast<size_t>(field.width), '-');
      continue;
    }
    std::string text = field.label;
    if (field.name == kPageNumberField)
      text += std::to_string(section.page);
    else
      text += render::CleanText(ValueOf(section, field.name));  // database text may hold any byte
    AppendPadded(line, text, field.width, field.align);
  }
  const size_t end = line.find_last_not_of(' ');
  line.resize(end == std::string::npos ? 0 : end + 1);
  return line;
}

}  // namespace

void RenderText(const Document& document, const ReportDefinition& definition, std::ostream& out) {
  int page = 0;
  for (const PrintedSection& section : document.sections) {
    if (page != 0 && section.page != page)
      out << "\f\n";
    page = section.page;
    const SectionLayout* layout = definition.FindSection(section.section);
    if (layout == nullptr) {
      out << '\n';
      continue;
    }
    out << SectionLine(section, *layout) << '\n';
    for (int line = 1; line < layout->height; ++line)
      out << '\n';
  }
}

}  // namespace nrw
