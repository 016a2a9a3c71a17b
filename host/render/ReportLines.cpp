// Reading the report lines of a document: one pass over each printed section's named values,
// each name looked up once in a table made from the definition (the machine values, the
// groups' values, the fields the sections lay out), each value checked as it is taken.
#include "render/ReportLines.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "nrw/DateTime.h"
#include "nrw/NameCompare.h"
#include "nrw/Strings.h"

namespace nrw::render {
namespace {

// Tells Collect which member of SectionValues a name fills. None marks names that are known only
// because a layout shows them.
enum class Field {
  None,
  Linha,
  Nivel,
  Tipo,
  Medida,
  Value,
  Month,
  Meses,
  Emissao,
  Code,
  Name,
  ColunaTotal,
  Total,
  Regra,
  Subtotal,
};

// The field and the slot are independent: a value that the reader interprets may also be shown by
// a layout, and Collect then stores it in both places.
struct Named {
  Field field = Field::None;
  int index = 0;  // month column or group level
  int slot = -1;  // where a section's layout finds the value, -1 when none shows it
};

// Every name the reader looks for, letter case folded.
class NameTable {
 public:
  explicit NameTable(const ReportDefinition& definition) {
    const std::pair<const char*, Field> fixed[] = {
        {"nrwLinha", Field::Linha},
        {"nrwNivel", Field::Nivel},
        {"nrwTipo", Field::Tipo},
        {"nrwMedida", Field::Medida},
        {"nrwMeses", Field::Meses},
        {"nrwEmissao", Field::Emissao},
        {"nrwColunaTotal", Field::ColunaTotal},
        {"nrwTotal", Field::Total},
        {"nrwRegra", Field::Regra},
        {"nrwSubtotal", Field::Subtotal},
    };
    for (const auto& [name, field] : fixed)
      At(name).field = field;
    // Names count from 1 and indexes from 0, so nrwV1 goes to column 0. Assigning a whole Named
    // here also puts its slot back to -1, which is why slots are handed out only after these
    // loops.
    for (int k = 0; k < kMaxMonths; ++k) {
      At("nrwV" + std::to_string(k + 1)) = {Field::Value, k};
      At("nrwMes" + std::to_string(k + 1)) = {Field::Month, k};
    }
    for (size_t level = 0; level < definition.groups.size(); ++level) {
      const GroupLevel& group = definition.groups[level];
      At(group.codeValue) = {Field::Code, static_cast<int>(level)};
      if (!group.nameValue.empty())
        At(group.nameValue) = {Field::Name, static_cast<int>(level)};
    }
    // Gives each laid-out field a slot, which is what lets FieldText and HeadingTexts use the
    // result of Find without a null test. The page number and rule fields get none; those methods
    // treat them before any lookup.
    for (const auto& [number, section] : definition.sections) {
      for (const FieldLayout& field : section.fields) {
        if (field.name == kPageNumberField || field.name == kRuleField)
          continue;
        Slot(field.name);
      }
    }
    if (!definition.captions.periodColumn.value.empty())
      periodSlot_ = Slot(definition.captions.periodColumn.value);
  }

  // Where the value of the period column's text is found; -1 without one.
  int PeriodSlot() const { return periodSlot_; }

  // The folding buffer is reused to spare an allocation per lookup, so one table must not be
  // searched from two threads at once. The pointer returned stays valid because names are added
  // only in the constructor.
  const Named* Find(std::string_view name) const {
    folded_.assign(name.data(), name.size());
    absl::AsciiStrToLower(&folded_);
    const auto found = names_.find(folded_);
    return found == names_.end() ? nullptr : &found->second;
  }

  int Slots() const { return slots_; }

 private:
  // Finds or creates the entry under the folded name. A flat_hash_map may move its entries when it
  // grows, so the reference must be used before the next name is added.
  Named& At(std::string name) {
    absl::AsciiStrToLower(&name);
    return names_[name];
  }

  // Fields that show the same name share one slot, whatever the letter case or the section they
  // are in.
  int Slot(const std::string& name) {
    Named& named = At(name);
    if (named.slot < 0)
      named.slot = slots_++;
    return named.slot;
  }

  absl::flat_hash_map<std::string, Named> names_;
  mutable std::string folded_;
  int slots_ = 0;
  int periodSlot_ = -1;
};

// The named values of one section, as views into its snapshot.
struct SectionValues {
  // An empty view stands both for a name that the section lacks and for one set to an empty value;
  // the checks further down treat the two alike.
  std::string_view linha, nivel, tipo, medida, meses, emissao, colunaTotal, total, regra, subtotal;
  std::array<std::string_view, kMaxMonths> values, months;
  std::array<GroupPart, kMaxGroupLevels> groups;
  std::vector<std::string_view> slots;
};

// The same SectionValues is refilled for each section, so everything is cleared first; otherwise a
// value from the section before would show up in one that does not set it. If a name occurs twice,
// the last value stays.
void Collect(const PrintedSection& section, const NameTable& names, SectionValues& out) {
  out.linha = out.nivel = out.tipo = out.medida = out.meses = out.emissao = {};
  out.colunaTotal = out.total = out.regra = out.subtotal = {};
  out.values.fill({});
  out.months.fill({});
  out.groups.fill({});
  out.slots.assign(static_cast<size_t>(names.Slots()), {});
  for (const auto& [name, value] : section.values) {
    const Named* named = names.Find(name);
    if (named == nullptr)
      continue;
    // Done apart from the switch, since a name with Field::None may still have a slot and an
    // interpreted one may have none.
    if (named->slot >= 0)
      out.slots[static_cast<size_t>(named->slot)] = value;
    switch (named->field) {
      case Field::None:
        break;
      case Field::Linha:
        out.linha = value;
        break;
      case Field::Nivel:
        out.nivel = value;
        break;
      case Field::Tipo:
        out.tipo = value;
        break;
      case Field::Medida:
        out.medida = value;
        break;
      case Field::Meses:
        out.meses = value;
        break;
      case Field::Emissao:
        out.emissao = value;
        break;
      case Field::ColunaTotal:
        out.colunaTotal = value;
        break;
      case Field::Total:
        out.total = value;
        break;
      case Field::Regra:
        out.regra = value;
        break;
      case Field::Subtotal:
        out.subtotal = value;
        break;
      case Field::Value:
        out.values[static_cast<size_t>(named->index)] = value;
        break;
      case Field::Month:
        out.months[static_cast<size_t>(named->index)] = value;
        break;
      case Field::Code:
        out.groups[static_cast<size_t>(named->index)].code = value;
        break;
      case Field::Name:
        out.groups[static_cast<size_t>(named->index)].name = value;
        break;
    }
  }
}

// Reports where the value stands, as in "page 3, section 11: nrwTipo 'x' is not valid". Being
// noreturn, it lets functions such as ReadMeasure and ReadRule end in a call to it without
// returning a value.
[[noreturn]] void Broken(const PrintedSection& section, std::string_view what,
                         std::string_view value) {
  throw Exception("page " + std::to_string(section.page) + ", section " +
                  std::to_string(section.section) + ": " + std::string(what) + " '" +
                  std::string(value) + "' is not valid");
}

// Accepts a number only when it takes up the whole text and lies in low to high, both included.
// Empty text, trailing characters and overflow all end in Broken, so callers may use the result as
// an index or count without a further test.
int WholeNumber(const PrintedSection& section, std::string_view name, std::string_view text,
                int low, int high) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < low ||
      number > high)
    Broken(section, name, text);
  return number;
}

Month ParseMonth(const PrintedSection& section, std::string_view name, std::string_view text) {
  const auto part = [&](size_t at, size_t length, int low, int high) {
    int number = 0;
    const std::string_view digits = text.substr(at, length);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + length, number);
    if (error != std::errc() || end != digits.data() + length || number < low || number > high)
      Broken(section, name, text);
    return number;
  };
  // The shape is tested before either part is read, so the offsets are in bounds. "2025-01" gives
  // year 2025 and month 1; "2025-13" fails on the range, and a minus sign in either part fails on
  // the lower bound of 1.
  if (text.size() != 7 || text[4] != '-')
    Broken(section, name, text);
  return {part(0, 4, 1, 9999), part(5, 2, 1, 12)};
}

Measure ReadMeasure(const PrintedSection& section, std::string_view text) {
  if (text == "contagem")
    return Measure::Count;
  if (text == "moeda")
    return Measure::Money;
  if (text == "horas")
    return Measure::Hours;
  if (text == "taxa")
    return Measure::Rate;
  Broken(section, "nrwMedida", text);
}

// IsPlainDecimal comes first because from_chars alone would also take exponents, "inf" and "nan",
// or stop halfway through a text. After it, only a number out of range for a double can still
// fail.
bool ParseNumber(std::string_view text, double& number) {
  return IsPlainDecimal(text) &&
         std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc();
}

// Splits on '+': "t2+t3" gives types 2 and 3, and a term without the t is a constant. An empty
// term fails, so "t2+" is refused on the second round. Terms read before a failure stay in the
// vector, which the caller then must not use.
bool ParseTerms(std::string_view text, std::vector<PeriodRule::Term>& terms) {
  for (;;) {
    const size_t plus = text.find('+');
    const std::string_view term = text.substr(0, plus);
    PeriodRule::Term parsed;
    if (term.starts_with('t')) {
      const std::string_view digits = term.substr(1);
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), parsed.type);
      if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
          parsed.type <= 0)
        return false;
    } else if (!ParseNumber(term, parsed.constant)) {
      return false;
    }
    terms.push_back(parsed);
    if (plus == std::string_view::npos)
      return true;
    text.remove_prefix(plus + 1);
  }
}

// "soma", "media:1,2,5" or "razao:t2+t3/t1+t4*100" (see PeriodRule).
PeriodRule ReadRule(const PrintedSection& section, std::string_view text, size_t months) {
  PeriodRule rule;
  if (text == "soma") {
    rule.kind = PeriodRule::Kind::Sum;
    return rule;
  }
  if (text.starts_with("media:")) {
    rule.kind = PeriodRule::Kind::Average;
    std::string_view list = text.substr(6);
    // Columns are written from 1 and stored from 0: "1,2,5" becomes 0, 1, 4. They must rise
    // strictly, which rules out duplicates, and stay within the month count. Nothing after
    // "media:" is accepted and leaves the list empty.
    while (!list.empty()) {
      const size_t comma = list.find(',');
      const std::string_view item = list.substr(0, comma);
      int column = 0;
      const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), column);
      if (item.empty() || error != std::errc() || end != item.data() + item.size() || column < 1 ||
          static_cast<size_t>(column) > months ||
          (!rule.months.empty() && column - 1 <= rule.months.back()))
        Broken(section, "nrwRegra", text);
      rule.months.push_back(column - 1);
      if (comma == std::string_view::npos)
        break;
      list.remove_prefix(comma + 1);
      // Without this test a trailing comma would end the loop quietly, and "1,2," would pass for
      // "1,2".
      if (list.empty())
        Broken(section, "nrwRegra", text);
    }
    return rule;
  }
  if (text.starts_with("razao:")) {
    rule.kind = PeriodRule::Kind::Ratio;
    std::string_view body = text.substr(6);
    // The factor is cut off first, so that it is not read as part of the denominator.
    // "t2+t3/t1+t4*100" gives factor 100, numerator types 2 and 3, and denominator types 1 and 4.
    // Without a star the factor keeps its default.
    const size_t star = body.find('*');
    if (star != std::string_view::npos) {
      if (!ParseNumber(body.substr(star + 1), rule.factor))
        Broken(section, "nrwRegra", text);
      body = body.substr(0, star);
    }
    const size_t slash = body.find('/');
    if (slash == std::string_view::npos || !ParseTerms(body.substr(0, slash), rule.numerator) ||
        !ParseTerms(body.substr(slash + 1), rule.denominator))
      Broken(section, "nrwRegra", text);
    return rule;
  }
  Broken(section, "nrwRegra", text);
}

// Used for line titles, where blanks in front are kept; a text of blanks only becomes empty.
std::string_view TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string TwoDigits(int number) {
  return (number < 10 ? "0" : "") + std::to_string(number);
}

// "MM/YYYY".
std::string MonthYear(const Month& month) {
  return TwoDigits(month.month) + "/" + std::to_string(month.year);
}

// The search goes on behind the inserted value, so a value that itself contains the token is not
// replaced again and the loop ends.
std::string Filled(std::string text, std::string_view token, const std::string& value) {
  for (size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}

// Serves one reading: Read moves the report out at the end. The values of the current section sit
// in values_, so each method that uses them relies on Collect having run for that section.
class Reader {
 public:
  Reader(const Document& document, const ReportDefinition& definition)
      : document_(document), definition_(definition), names_(definition) {
    // A detail role may be the section's own or one that it takes for some kind of line, so both
    // places are searched. The test for groups also lets KeyOf use the first group level without
    // checking that it exists.
    bool details = false;
    for (const auto& [number, section] : definition.sections) {
      details = details || section.role == SectionRole::Detail;
      for (const auto& [kind, role] : section.roles)
        details = details || role == SectionRole::Detail;
    }
    if (!details || definition.groups.empty())
      throw Exception("the report definition " + definition.name +
                      " declares no detail lines and their groups");
    pageHeading_ = definition.FindSection(definition.PageHeadingSection());
    if (pageHeading_ != nullptr && pageHeading_->role != SectionRole::PageHeading)
      pageHeading_ = nullptr;
  }

  ReportLines Read() {
    report_.title = definition_.title;
    if (document_.sections.empty())
      return std::move(report_);
    // The run's values must be read before any line, because ReadFigures sizes its cells by the
    // months and asks whether there is a period column. The first section is collected again when
    // ReadSection comes to it.
    Collect(document_.sections.front(), names_, values_);
    ReadRun(document_.sections.front());
    for (const PrintedSection& section : document_.sections)
      ReadSection(section);
    // Pads the names with blanks when the column heading was absent or had fewer fields than the
    // run has months.
    report_.monthNames.resize(report_.months.size());
    report_.blocks = report_.lines.empty() ? 0 : block_ + 1;
    return std::move(report_);
  }

 private:
  void ReadRun(const PrintedSection& first) {
    // The lower bound of 1 guarantees a first and a last month for the period text below, and the
    // upper bound keeps the index within the array of months. A run without nrwMeses is refused.
    const int count = WholeNumber(first, "nrwMeses", values_.meses, 1, kMaxMonths);
    for (int k = 0; k < count; ++k)
      report_.months.push_back(ParseMonth(first, "nrwMes" + std::to_string(k + 1),
                                          values_.months[static_cast<size_t>(k)]));
    // The date is parsed only to check it; the report keeps the text. An empty one is accepted.
    TDateTime emission = 0;
    if (!values_.emissao.empty() && !TryParseIsoDate(values_.emissao, emission))
      Broken(first, "nrwEmissao", values_.emissao);
    report_.emission = values_.emissao;
    if (!values_.colunaTotal.empty()) {
      if (values_.colunaTotal != "1")
        Broken(first, "nrwColunaTotal", values_.colunaTotal);
      // ReadFigures uses this slot as an index without a test, so a run that prints the column
      // needs a definition that names its value.
      if (names_.PeriodSlot() < 0)
        throw Exception("the report definition " + definition_.name +
                        " declares no period column for the run's");
      report_.periodColumn = true;
    }
    // For months 2025-01 to 2025-12, a caption "{first} a {last}" becomes "01/2025 a 12/2025".
    if (!definition_.captions.period.empty()) {
      report_.period =
          Filled(Filled(definition_.captions.period, "{first}", MonthYear(report_.months.front())),
                 "{last}", MonthYear(report_.months.back()));
    }
    // Filters come out in the order of the definition, not in that of the section's values, and
    // those with an empty value are left out.
    for (const FilterCaption& filter : definition_.captions.filters) {
      for (const auto& [name, value] : first.values) {
        if (SameName(name, filter.value) && !value.empty())
          report_.filters.push_back(filter.label + std::string(value));
      }
    }
  }

  // The text a field shows on this section: its label, then its value.
  std::string_view FieldText(const PrintedSection& section, const FieldLayout& field) {
    std::string_view value;
    std::string page;
    if (field.name == kPageNumberField) {
      page = std::to_string(section.page);
      value = page;
    } else if (field.name != kRuleField) {
      const Named* named = names_.Find(field.name);
      value = values_.slots[static_cast<size_t>(named->slot)];
    }
    // A bare value can be returned as a view of the snapshot. A label has to be joined to it, and
    // a page number lives in a local string, so both are copied into the report's store, which
    // must keep its strings in place for the views to hold.
    if (field.label.empty() && page.empty())
      return value;
    return report_.store.emplace_back(field.label + std::string(value));
  }

  SectionRole RoleOf(const PrintedSection& section, const SectionLayout& layout) const {
    // Without a list of roles the section has one fixed role. With a list, nrwLinha must match one
    // of its kinds exactly; an unknown or absent kind raises an error rather than falling back to
    // the fixed role.
    if (layout.roles.empty())
      return layout.role;
    for (const auto& [kind, role] : layout.roles) {
      if (values_.linha == kind)
        return role;
    }
    Broken(section, "nrwLinha", values_.linha);
  }

  void ReadColumnHeading(const PrintedSection& section, const SectionLayout& layout) {
    // The first column heading with fields counts and later ones are ignored. Its title replaces
    // the definition's unless it is blank, and fields beyond the number of months are not taken as
    // month names.
    if (haveColumnHeading_ || layout.fields.empty())
      return;
    haveColumnHeading_ = true;
    const std::string_view title = StripBlanks(FieldText(section, layout.fields[0]));
    if (!title.empty())
      report_.title = title;
    for (size_t f = 1; f < layout.fields.size() && f <= report_.months.size(); ++f)
      report_.monthNames.push_back(StripBlanks(FieldText(section, layout.fields[f])));
  }

  std::vector<std::string> HeadingTexts() {
    std::vector<std::string> texts;
    if (pageHeading_ == nullptr)
      return texts;
    // The texts come from the current section's own values, so each line tells which heading
    // applied to it. A blank value drops its label too, and the page number is left out because it
    // would make every page a new heading.
    for (const FieldLayout& field : pageHeading_->fields) {
      if (field.name == kPageNumberField || field.name == kRuleField)
        continue;
      const Named* named = names_.Find(field.name);
      const std::string_view value = StripBlanks(values_.slots[static_cast<size_t>(named->slot)]);
      if (!value.empty())
        texts.push_back(field.label + std::string(value));
    }
    return texts;
  }

  // `wholeReport`: the line is of the whole report, so it carries no group code.
  size_t KeyOf(const PrintedSection& section, bool wholeReport) {
    const size_t levels = definition_.groups.size();
    // A line of the whole report must have no code at any level; any other line needs at least the
    // code of the first level.
    if (wholeReport) {
      for (size_t level = 0; level < levels; ++level) {
        if (!values_.groups[level].code.empty())
          Broken(section, "nrwNivel", values_.nivel);
      }
    } else if (values_.groups[0].code.empty()) {
      Broken(section, definition_.groups[0].codeValue, values_.groups[0].code);
    }
    // Lines in a row with equal parts share one key. Only the latest key is compared, so a group
    // that comes back after another one gets a new entry.
    if (!report_.keys.empty()) {
      const std::vector<GroupPart>& last = report_.keys.back().parts;
      if (std::equal(last.begin(), last.end(), values_.groups.begin()))
        return report_.keys.size() - 1;
    }
    GroupKey key;
    // The array has room for the maximum number of levels; only those that the definition declares
    // are copied, which is also the length the comparison above relies on.
    key.parts.assign(values_.groups.begin(), values_.groups.begin() + static_cast<long>(levels));
    report_.keys.push_back(std::move(key));
    return report_.keys.size() - 1;
  }

  void ReadFigures(const PrintedSection& section, const SectionLayout& layout, ReportLine& line) {
    line.type = WholeNumber(section, "nrwTipo", values_.tipo, 0, 1'000'000);
    line.measure = ReadMeasure(section, values_.medida);
    line.cells.resize(report_.months.size());
    for (size_t column = 0; column < line.cells.size(); ++column) {
      Cell& cell = line.cells[column];
      // Field 0 is the title, so month column 0 is field 1. A layout with fewer fields leaves the
      // text blank, but the plain value is still read and checked.
      if (column + 1 < layout.fields.size())
        cell.text = StripBlanks(FieldText(section, layout.fields[column + 1]));
      cell.plain = values_.values[column];
      // An empty plain value is a blank cell, not an error and not a parsed zero; callers can tell
      // by the empty text.
      if (cell.plain.empty())
        continue;
      if (!ParseNumber(cell.plain, cell.number))
        Broken(section, "nrwV" + std::to_string(column + 1), cell.plain);
    }
    // A total or a rule in a run that prints no period column contradicts the run's own settings
    // and is refused.
    if (!report_.periodColumn) {
      if (!values_.total.empty())
        Broken(section, "nrwTotal", values_.total);
      if (!values_.regra.empty())
        Broken(section, "nrwRegra", values_.regra);
      return;
    }
    line.total.text = StripBlanks(values_.slots[static_cast<size_t>(names_.PeriodSlot())]);
    line.total.plain = values_.total;
    if (!line.total.plain.empty() && !ParseNumber(line.total.plain, line.total.number))
      Broken(section, "nrwTotal", line.total.plain);
    // Here the rule is required: an empty one matches no known form and ends in Broken. The total
    // above may be blank.
    line.rule = ReadRule(section, values_.regra, line.cells.size());
  }

  void ReadSection(const PrintedSection& section) {
    // Kept until a line takes it, so several page ends asked before the same line count as one.
    if (section.pageHeading)
      pageEndPending_ = pageEndPending_ || section.pageEndAsked;
    const SectionLayout* layout = definition_.FindSection(section.section);
    if (layout == nullptr)
      throw Exception("page " + std::to_string(section.page) + ", section " +
                      std::to_string(section.section) + ": the report definition " +
                      definition_.name + " has no such section");
    // RoleOf reads nrwLinha from values_, so the section has to be collected first.
    Collect(section, names_, values_);
    const SectionRole role = RoleOf(section, *layout);
    // Has to come before the return below, which would otherwise skip the title and the month
    // names.
    if (role == SectionRole::ColumnHeading)
      ReadColumnHeading(section, *layout);
    // The page heading and what it prints repeat the lines' texts: they are no lines.
    if (section.pageHeading || role == SectionRole::None || role == SectionRole::PageHeading ||
        role == SectionRole::ColumnHeading)
      return;

    ReportLine line;
    switch (role) {
      case SectionRole::Rule:
        line.kind = LineKind::Rule;
        break;
      case SectionRole::GroupOpening:
        line.kind = LineKind::GroupOpening;
        break;
      case SectionRole::GroupClosing:
        line.kind = LineKind::GroupClosing;
        break;
      case SectionRole::Detail:
        line.kind = LineKind::Detail;
        break;
      case SectionRole::Breakdown:
        line.kind = LineKind::Breakdown;
        line.breakdown = true;
        break;
      case SectionRole::SubtotalBreakdown:
        line.kind = LineKind::Subtotal;
        line.breakdown = true;
        break;
      // The roles that make no line have returned above and the other line roles have their own
      // case, so what is left is read as a plain subtotal row.
      default:
        line.kind = LineKind::Subtotal;
        break;
    }
    if (line.kind != LineKind::Rule) {
      const bool leveled = line.kind == LineKind::GroupOpening ||
                           line.kind == LineKind::GroupClosing || line.kind == LineKind::Subtotal;
      // Level "0" marks a line of the whole report. The key is found before the level is checked,
      // because the key's depth is the upper limit for the level.
      line.key = KeyOf(section, leveled && values_.nivel == "0");
      if (!layout->fields.empty())
        line.title = TrimRight(FieldText(section, layout->fields[0]));
      if (leveled) {
        const bool wholeReport = values_.nivel == "0";
        // With codes at the first two levels only, the depth is 2, so levels 1 and 2 pass and 3 is
        // refused. For the whole report both limits are 0.
        line.level = WholeNumber(section, "nrwNivel", values_.nivel, wholeReport ? 0 : 1,
                                 wholeReport ? 0 : report_.keys[line.key].Depth());
      }
      if (line.HasFigures())
        ReadFigures(section, *layout, line);
      // The name of the subtotal is required on subtotal rows and refused on every other line
      // except rules, which are not checked.
      if (line.kind == LineKind::Subtotal) {
        if (values_.subtotal.empty())
          Broken(section, "nrwSubtotal", values_.subtotal);
        line.subtotal = values_.subtotal;
        report_.hasSubtotals = true;
      } else if (!values_.subtotal.empty()) {
        Broken(section, "nrwSubtotal", values_.subtotal);
      }
      // A subtotal's rows follow its group's closing line and are still of its block.
      if (blockClosed_ && line.kind != LineKind::Subtotal) {
        ++block_;
        blockClosed_ = false;
      }
      if (line.kind == LineKind::GroupClosing && line.level == 1)
        blockClosed_ = true;
    } else if (!report_.lines.empty()) {
      // A rule has no codes of its own and takes the key of the line before it; one that begins
      // the report keeps the default key.
      line.key = report_.lines.back().key;
    }
    line.block = block_;
    std::vector<std::string> heading = HeadingTexts();
    // A new entry is made only when the heading differs from the latest one, so lines in a row
    // share an index.
    if (report_.headings.empty() || report_.headings.back() != heading)
      report_.headings.push_back(std::move(heading));
    line.heading = report_.headings.size() - 1;
    line.pageEndBefore = pageEndPending_;
    pageEndPending_ = false;
    report_.lines.push_back(std::move(line));
  }

  const Document& document_;
  const ReportDefinition& definition_;
  const NameTable names_;
  const SectionLayout* pageHeading_ = nullptr;
  SectionValues values_;
  ReportLines report_;
  bool haveColumnHeading_ = false;
  bool pageEndPending_ = false;
  bool blockClosed_ = false;
  int block_ = 0;
};

}  // namespace

// The deepest level with a code, counted from 1. Empty codes in between do not stop the search:
// "1", "", "7" gives 3. Without any code the result is 1, not 0.
int GroupKey::Depth() const {
  int depth = 1;
  for (size_t level = 0; level < parts.size(); ++level) {
    if (!parts[level].code.empty())
      depth = static_cast<int>(level) + 1;
  }
  return depth;
}

// Takes an optional minus, digits, and optionally a point with digits after it. "-12.50" and "0"
// pass; "", "-", ".5", "5.", "+1", "1e3" and "1,5" do not.
bool IsPlainDecimal(std::string_view text) {
  size_t at = text.starts_with('-') ? 1 : 0;
  const size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    ++at;
  if (at == digits)
    return false;
  if (at < text.size() && text[at] == '.') {
    const size_t fraction = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    if (at == fraction)
      return false;
  }
  return at == text.size();
}

// Each call builds its own Reader and name table, so nothing carries over between documents.
// Invalid values surface as an Exception and no partial report is returned.
ReportLines ReadReportLines(const Document& document, const ReportDefinition& definition) {
  return Reader(document, definition).Read();
}

}  // namespace nrw::render
