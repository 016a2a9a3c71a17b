// Fixed-width text of a printed document. Each section becomes one line laid out by its
// fields (each padded to its width in code points, one blank between fields), followed by
// blank lines up to the section's height; pages are separated by a form feed on a line of
// its own. A value wider than its field is written whole and pushes the rest of the line
// to the right: a figure is never cut. Trailing blanks are dropped.
#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/NameCompare.h"
#include "nrw/Render.h"
#include "nrw/Utf8.h"
#include "render/CleanText.h"
#include "text/AbslText.h"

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

// Where each field's value is kept while a section is laid out: a section holds every named
// value of the report, so its values are matched with the fields' names in one pass. Each
// field's slot is found once, from the definition.
class FieldSlots {
 public:
  explicit FieldSlots(const ReportDefinition& definition) {
    for (const auto& [number, section] : definition.sections) {
      std::vector<size_t>& fields = fieldSlots_[&section];
      for (const FieldLayout& field : section.fields) {
        const bool hasValue = field.name != kRuleField && field.name != kPageNumberField;
        fields.push_back(
            hasValue ? slots_.try_emplace(std::string(FoldedName(field.name).View()), slots_.size())
                           .first->second
                     : kNoSlot);
      }
    }
    values_.resize(slots_.size());
  }

  // Takes the values of `section`: the first of each name, as a lookup by name finds it.
  void Take(const PrintedSection& section) {
    std::fill(values_.begin(), values_.end(), std::nullopt);
    for (const auto& [name, value] : section.values) {
      const auto found = slots_.find(ToAbsl(FoldedName(name)));
      if (found != slots_.end() && !values_[found->second])
        values_[found->second] = value;
    }
  }

  // The slot of each of `layout`'s fields, in its order (kNoSlot for the rule and the page
  // number); `layout` is one of the definition's.
  const std::vector<size_t>& SlotsOf(const SectionLayout& layout) const {
    return fieldSlots_.at(&layout);
  }
  std::string_view ValueAt(size_t slot) const { return values_[slot].value_or(""); }

  static constexpr size_t kNoSlot = static_cast<size_t>(-1);

 private:
  absl::flat_hash_map<std::string, size_t> slots_;
  absl::flat_hash_map<const SectionLayout*, std::vector<size_t>> fieldSlots_;
  std::vector<std::optional<std::string_view>> values_;
};

std::string SectionLine(const PrintedSection& section, const SectionLayout& layout,
                        const FieldSlots& values) {
  const std::vector<size_t>& slots = values.SlotsOf(layout);
  std::string line;
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldLayout& field = layout.fields[i];
    if (i > 0)
      line += ' ';
    if (field.name == kRuleField) {
      line.append(static_cast<size_t>(field.width), '-');
      continue;
    }
    std::string text = field.label;
    if (field.name == kPageNumberField)
      text += std::to_string(section.page);
    else
      text += render::CleanText(values.ValueAt(slots[i]));  // database text may hold any byte
    AppendPadded(line, text, field.width, field.align);
  }
  const size_t end = line.find_last_not_of(' ');
  line.resize(end == std::string::npos ? 0 : end + 1);
  return line;
}

}  // namespace

void RenderText(const Document& document, const ReportDefinition& definition, std::ostream& out) {
  FieldSlots values(definition);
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
    values.Take(section);
    out << SectionLine(section, *layout, values) << '\n';
    for (int line = 1; line < layout->height; ++line)
      out << '\n';
  }
}

}  // namespace nrw
