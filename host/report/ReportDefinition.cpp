// Loading of a report definition file (format in ReportDefinition.h): every field is
// checked, so a mistake in the file is reported with the file's name and the place, and
// the date defaults are resolved against the given day.
#include "nrw/ReportDefinition.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "nrw/NameCompare.h"
#include "nrw/Report.h"

namespace nrw {
namespace {

using nlohmann::json;

// A problem in the file, with the place it was found; Load adds the file's name.
class DefinitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ends the parse by throwing, with the place in front of the problem, as in "section 12: repeated
// number"; Load then puts the file's path before that. Because it never returns, EditorOf, AlignOf
// and RoleOf can end in a call to it without returning a value.
[[noreturn]] void Fail(const std::string& where, const std::string& problem) {
  throw DefinitionError(where + ": " + problem);
}

// Refuses keys the format does not know, so a misspelt key is reported, not ignored.
void OnlyKeys(const json& object, std::initializer_list<std::string_view> keys,
              const std::string& where) {
  // The callers check first that the value is an object. Keys are compared exactly, so "Width" is
  // refused where "width" is known. A key added to the format must also be listed in the call
  // covering its object, or files that use it fail here.
  for (const auto& [key, value] : object.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
      Fail(where, TrFormat("unknown key \"{}\"", key));
  }
}

// The pointer leads into the parsed document, which Load keeps alive during Parse; null means the
// key is absent. A key holding JSON null counts as present, so it is refused by the callers' type
// checks instead of taking the default.
const json* Member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// `required` asks for the key, not for content: an empty text passes, which is why ParseGroup
// tests the group's code again. An optional key of the wrong type is still refused; the fallback
// stands in for an absent key only.
std::string TextOf(const json& object, const char* key, const std::string& where, bool required,
                   std::string fallback = {}) {
  const json* value = Member(object, key);
  if (value == nullptr) {
    if (required)
      Fail(where, TrFormat("\"{}\" is missing", key));
    return fallback;
  }
  if (!value->is_string())
    Fail(where, TrFormat("\"{}\" must be a text", key));
  return value->get<std::string>();
}

// The fallback is returned as it is, without the range check, so a caller may use one below
// `minimum`. A number written 3.0 is a floating-point value to the JSON library and is refused.
int IntegerOf(const json& object, const char* key, const std::string& where, int fallback,
              int minimum) {
  const json* value = Member(object, key);
  if (value == nullptr)
    return fallback;
  if (!value->is_number_integer())
    Fail(where, TrFormat("\"{}\" must be a whole number", key));
  // Read wider than int so that the range check comes before the narrowing: 5000000000 is refused
  // here, where a direct conversion to int would have changed its value.
  const auto number = value->get<long long>();
  if (number < minimum || number > 1'000'000)
    Fail(where, TrFormat("\"{}\" out of range: {}", key, number));
  return static_cast<int>(number);
}

// Returns a reference, so an absent list needs an object that outlives the call: the static empty
// array. Callers can then loop without a case for the missing key.
const json& ArrayOf(const json& object, const char* key, const std::string& where) {
  static const json empty = json::array();
  const json* value = Member(object, key);
  if (value == nullptr)
    return empty;
  if (!value->is_array())
    Fail(where, TrFormat("\"{}\" must be a list", key));
  return *value;
}

// from_chars takes no leading '+', so it is skipped: "+7" is read as 7. The parse must also reach
// the end of the text, which refuses "12a" and "12 ", and a number too large for int gives an
// error.
bool IsWholeNumber(const std::string& text) {
  int value = 0;
  const char* begin = text.data();
  if (!text.empty() && text[0] == '+')
    ++begin;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  return begin != text.data() + text.size() && error == std::errc() &&
         end == text.data() + text.size();
}

EditorKind EditorOf(const std::string& text, const std::string& where) {
  if (text == "text")
    return EditorKind::Text;
  if (text == "integer")
    return EditorKind::Integer;
  if (text == "date")
    return EditorKind::Date;
  if (text == "choice")
    return EditorKind::Choice;
  if (text == "interval")
    return EditorKind::Interval;
  Fail(where, TrFormat("unknown editor \"{}\" (text, integer, date, choice, interval)", text));
}

Align AlignOf(const std::string& text, const std::string& where) {
  if (text == "left")
    return Align::Left;
  if (text == "right")
    return Align::Right;
  if (text == "center")
    return Align::Center;
  Fail(where, TrFormat("unknown alignment \"{}\" (left, right, center)", text));
}

// "{today}", or an ISO date whose year may be "{year}", "{year-N}" or "{year+N}".
std::string ResolveDate(const std::string& text, TDateTime today, const std::string& where) {
  // An empty default means that none was given and stays empty; it is not an error.
  if (text.empty())
    return text;
  if (text == "{today}")
    return FormatIsoDate(DateOf(today));
  std::string resolved = text;
  if (resolved.starts_with("{year")) {
    const size_t close = resolved.find('}');
    if (close == std::string::npos)
      Fail(where, TrFormat("invalid default date \"{}\"", text));
    // The five characters of "{year" are skipped. For "{year-1}-01-01" the brace closes at 7, so
    // this is "-1"; on a day in 2024 the year becomes 2023 and the result "2023-01-01". A plain
    // "{year}" leaves it empty and the offset 0.
    const std::string offsetText = resolved.substr(5, close - 5);
    int offset = 0;
    if (!offsetText.empty()) {
      // A '+' is stepped over because from_chars refuses it, while a '-' stays to make the number
      // negative. The sign itself is required, so "{year1}" is refused.
      const char* begin = offsetText.data() + (offsetText[0] == '+' ? 1 : 0);
      const char* end = offsetText.data() + offsetText.size();
      const auto [stop, error] = std::from_chars(begin, end, offset);
      if ((offsetText[0] != '+' && offsetText[0] != '-') || error != std::errc() || stop != end)
        Fail(where, TrFormat("invalid default date \"{}\"", text));
    }
    const int year = DecodeDateTime(today).year + offset;
    // Keeps the year within the four digits that the ISO form has room for.
    if (year < 1 || year > 9999)
      Fail(where, TrFormat("default date outside the calendar \"{}\"", text));
    resolved = fmt::format("{:04}", year) + resolved.substr(close + 1);
  }
  TDateTime value = 0;
  // The parse is a check only: `value` is dropped and the text is returned. It also covers what
  // followed the closing brace, which was copied without being looked at.
  if (!TryParseIsoDate(resolved, value))
    Fail(where, TrFormat("invalid default date \"{}\" (YYYY-MM-DD, {{year}}, {{today}})", text));
  return resolved;
}

// Reads the fields first and checks the default last, since that check depends on the editor and,
// for a choice, on the list of choices.
ParamDef ParseParameter(const json& node, const std::string& where, TDateTime today) {
  if (!node.is_object())
    Fail(where, Tr("each parameter must be an object"));
  ParamDef parameter;
  parameter.name = TextOf(node, "name", where, true);
  const std::string place = where + " '" + parameter.name + "'";
  OnlyKeys(node, {"name", "caption", "editor", "default", "choices", "width"}, place);
  // Reported at `where` rather than `place`, whose text would quote the very name being refused.
  if (!TnpqPowerParam::IsValidName(parameter.name))
    Fail(where,
         TrFormat("a parameter name must have 1 to {} characters", TnpqPowerParam::kMaxNameLength));
  parameter.caption = TextOf(node, "caption", place, false);
  parameter.editor = EditorOf(TextOf(node, "editor", place, false, "text"), place);
  parameter.width = IntegerOf(node, "width", place, 0, 0);

  // An integer editor may have its default written as a JSON number: 12 is stored as "12", the
  // same as if it had been quoted. For the other editors a number is refused.
  if (const json* fallback = Member(node, "default")) {
    if (fallback->is_string())
      parameter.defaultValue = fallback->get<std::string>();
    else if (fallback->is_number_integer() && parameter.editor == EditorKind::Integer)
      parameter.defaultValue = std::to_string(fallback->get<long long>());
    else
      Fail(place, Tr("\"default\" must be a text"));
  }

  for (const json& choice : ArrayOf(node, "choices", place)) {
    if (!choice.is_object())
      Fail(place, Tr("each choice must be an object"));
    OnlyKeys(choice, {"value", "text"}, place);
    parameter.choices.push_back(
        {TextOf(choice, "value", place, true), TextOf(choice, "text", place, true)});
  }
  if (parameter.editor == EditorKind::Choice && parameter.choices.empty())
    Fail(place, Tr("a choice editor needs \"choices\""));
  if (parameter.editor != EditorKind::Choice && !parameter.choices.empty())
    Fail(place, Tr("\"choices\" is only for the choice editor"));

  // An alias of the field, not a copy. The date case reads it before assigning the resolved text
  // over it, so it must not be used afterwards as the text from the file.
  const std::string& value = parameter.defaultValue;
  switch (parameter.editor) {
    case EditorKind::Date:
      parameter.defaultValue = ResolveDate(value, today, place);
      break;
    case EditorKind::Integer:
      if (!value.empty() && !IsWholeNumber(value))
        Fail(place, TrFormat("the default is not a whole number: \"{}\"", value));
      break;
    case EditorKind::Choice:
      // The default is matched with the choices' stored values, not with the texts shown for them.
      // Like the other editors, a choice may have no default.
      if (!value.empty() && std::none_of(parameter.choices.begin(), parameter.choices.end(),
                                         [&](const ChoiceDef& c) { return c.value == value; }))
        Fail(place, TrFormat("the default is not one of the choices: \"{}\"", value));
      break;
    case EditorKind::Text:
    case EditorKind::Interval:
      break;
  }
  return parameter;
}

// The names RoleOf accepts. A new role also has to be added to the list in RoleOf's message and,
// if it stands for a line, to IsLineRole; otherwise "roles" refuses it and CheckRoles does not ask
// for groups. None has no name here, which ParseRoles relies on.
constexpr std::pair<std::string_view, SectionRole> kRoleNames[] = {
    {"pageHeading", SectionRole::PageHeading},
    {"columnHeading", SectionRole::ColumnHeading},
    {"rule", SectionRole::Rule},
    {"groupOpening", SectionRole::GroupOpening},
    {"groupClosing", SectionRole::GroupClosing},
    {"detail", SectionRole::Detail},
    {"breakdown", SectionRole::Breakdown},
    {"subtotal", SectionRole::Subtotal},
    {"subtotalBreakdown", SectionRole::SubtotalBreakdown},
};

bool IsLineRole(SectionRole role) {
  return role == SectionRole::GroupOpening || role == SectionRole::GroupClosing ||
         role == SectionRole::Detail || role == SectionRole::Breakdown ||
         role == SectionRole::Subtotal || role == SectionRole::SubtotalBreakdown;
}

// Any value that is not a text fails, so a caller that gets a role back knows that `value` holds a
// string.
SectionRole RoleOf(const json& value, const std::string& where) {
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    for (const auto& [name, role] : kRoleNames) {
      if (text == name)
        return role;
    }
    Fail(where, TrFormat("unknown role \"{}\" (pageHeading, columnHeading, rule, groupOpening, "
                         "groupClosing, detail, breakdown, subtotal, subtotalBreakdown)",
                         text));
  }
  Fail(where, Tr("a role must be a text"));
}

// A section has either one role for all its lines or a map from line kind to role. With neither
// key it keeps the role None and an empty map.
void ParseRoles(const json& node, const std::string& where, SectionLayout& section) {
  if (const json* role = Member(node, "role"))
    section.role = RoleOf(*role, where);
  const json* roles = Member(node, "roles");
  if (roles == nullptr)
    return;
  // No name in the file yields None, so any other value here shows that "role" was given as well.
  if (section.role != SectionRole::None)
    Fail(where, Tr("a section has \"role\" or \"roles\", not both"));
  if (!roles->is_object() || roles->empty())
    Fail(where, Tr("\"roles\" must be an object of line kinds and their roles"));
  for (const auto& [kind, value] : roles->items()) {
    const SectionRole role = RoleOf(value, where);
    // Page headings, column headings and rules belong to a whole section, so they cannot be given
    // to one kind of line. Reading the value as a string in the message cannot fail, since RoleOf
    // has accepted it.
    if (!IsLineRole(role))
      Fail(where,
           TrFormat("\"roles\" holds line roles only, not \"{}\"", value.get<std::string>()));
    section.roles.emplace_back(kind, role);
  }
}

SectionLayout ParseSection(const json& node, const std::string& where) {
  if (!node.is_object())
    Fail(where, Tr("each section must be an object"));
  // IntegerOf has no notion of a required key and would return its fallback 0 unchecked, below the
  // minimum of 1, so absence is tested here.
  if (!Member(node, "number"))
    Fail(where, TrFormat("\"{}\" is missing", "number"));
  SectionLayout section;
  section.number = IntegerOf(node, "number", where, 0, 1);
  const std::string place = where + " " + std::to_string(section.number);
  OnlyKeys(node, {"number", "height", "fields", "role", "roles"}, place);
  // One line by default, the same height TnrwReport::HeightOf takes for a section the definition
  // does not have.
  section.height = IntegerOf(node, "height", place, 1, 1);
  ParseRoles(node, place, section);
  for (const json& field : ArrayOf(node, "fields", place)) {
    if (!field.is_object())
      Fail(place, Tr("each field must be an object"));
    OnlyKeys(field, {"name", "width", "align", "label"}, place);
    FieldLayout layout;
    layout.name = TextOf(field, "name", place, true);
    layout.width = IntegerOf(field, "width", place, 0, 0);
    layout.align = AlignOf(TextOf(field, "align", place, false, "left"), place);
    layout.label = TextOf(field, "label", place, false);
    section.fields.push_back(std::move(layout));
  }
  return section;
}

const json& ObjectOf(const json& object, const char* key, const std::string& where) {
  static const json empty = json::object();
  const json* value = Member(object, key);
  if (value == nullptr)
    return empty;
  if (!value->is_object())
    Fail(where, TrFormat("\"{}\" must be an object", key));
  return *value;
}

// The code is required and must not be empty; the name and both captions may be left out and are
// then empty.
GroupLevel ParseGroup(const json& node, const std::string& where) {
  if (!node.is_object())
    Fail(where, Tr("each group must be an object"));
  OnlyKeys(node, {"code", "name", "codeCaption", "nameCaption"}, where);
  GroupLevel group;
  group.codeValue = TextOf(node, "code", where, true);
  group.nameValue = TextOf(node, "name", where, false);
  group.codeCaption = TextOf(node, "codeCaption", where, false);
  group.nameCaption = TextOf(node, "nameCaption", where, false);
  if (group.codeValue.empty())
    Fail(where, TrFormat("\"{}\" is missing", "code"));
  return group;
}

// Runs even when the file has no "captions": ObjectOf then hands in an empty object and each text
// comes out empty.
ReportCaptions ParseCaptions(const json& node, const std::string& where) {
  OnlyKeys(node,
           {"author", "period", "emission", "filters", "columns", "periodColumn", "totalsSheet"},
           where);
  ReportCaptions captions;
  captions.author = TextOf(node, "author", where, false);
  captions.period = TextOf(node, "period", where, false);
  captions.emission = TextOf(node, "emission", where, false);
  for (const json& filter : ArrayOf(node, "filters", where)) {
    if (!filter.is_object())
      Fail(where, Tr("each filter must be an object"));
    OnlyKeys(filter, {"value", "label"}, where);
    captions.filters.push_back(
        {TextOf(filter, "value", where, true), TextOf(filter, "label", where, false)});
  }
  const json& columns = ObjectOf(node, "columns", where);
  OnlyKeys(columns, {"type", "title", "month", "value", "subtotal"}, where);
  captions.typeColumn = TextOf(columns, "type", where, false);
  captions.titleColumn = TextOf(columns, "title", where, false);
  captions.monthColumn = TextOf(columns, "month", where, false);
  captions.valueColumn = TextOf(columns, "value", where, false);
  captions.subtotalColumn = TextOf(columns, "subtotal", where, false);
  // The presence test is needed because "value" is required inside: the empty object that ObjectOf
  // gives for an absent key would make files without a period column fail.
  if (Member(node, "periodColumn") != nullptr) {
    const json& period = ObjectOf(node, "periodColumn", where);
    OnlyKeys(period, {"value", "heading", "subheading"}, where);
    captions.periodColumn.value = TextOf(period, "value", where, true);
    captions.periodColumn.heading = TextOf(period, "heading", where, false);
    captions.periodColumn.subheading = TextOf(period, "subheading", where, false);
  }
  captions.totalsSheet = TextOf(node, "totalsSheet", where, false);
  return captions;
}

// Roles that only one section may have, and the groups that line roles need.
void CheckRoles(const ReportDefinition& definition) {
  // Each comparison adds 0 or 1. Two sections marked pageHeading give 2 and are refused, so
  // PageHeadingSection has at most one to find. Having none is allowed.
  int pageHeadings = 0, columnHeadings = 0;
  bool lines = false;
  for (const auto& [number, section] : definition.sections) {
    pageHeadings += section.role == SectionRole::PageHeading;
    columnHeadings += section.role == SectionRole::ColumnHeading;
    lines = lines || IsLineRole(section.role) || !section.roles.empty();
  }
  if (pageHeadings > 1 || columnHeadings > 1)
    Fail(Tr("sections"), Tr("only one section may be the page heading, one the column heading"));
  if (lines && definition.groups.empty())
    Fail(Tr("sections"), Tr("sections of lines need the report's \"groups\""));
}

ReportDefinition Parse(const json& root, const std::string& stem, TDateTime today) {
  if (!root.is_object())
    Fail(Tr("root"), Tr("the file must hold a JSON object"));
  const std::string rootPlace = Tr("root");
  OnlyKeys(root, {"name", "title", "pageHeight", "parameters", "sections", "groups", "captions"},
           rootPlace);
  ReportDefinition definition;
  definition.name = TextOf(root, "name", rootPlace, false, stem);
  definition.title = TextOf(root, "title", rootPlace, false);
  definition.pageHeight = IntegerOf(root, "pageHeight", rootPlace, 60, 1);

  for (const json& node : ArrayOf(root, "parameters", rootPlace)) {
    ParamDef parameter = ParseParameter(node, Tr("parameter"), today);
    // FindParameter compares through SameName, so names it takes as equal count as repeated even
    // if spelt differently. The test comes before the push, or the parameter would find itself.
    if (definition.FindParameter(parameter.name) != nullptr)
      Fail(TrFormat("parameter '{}'", parameter.name), Tr("repeated name"));
    definition.parameters.push_back(std::move(parameter));
  }
  for (const json& node : ArrayOf(root, "sections", rootPlace)) {
    SectionLayout section = ParseSection(node, Tr("section"));
    const int number = section.number;
    // emplace leaves the first section in place and returns false for a repeated number. The
    // number is copied beforehand because the message needs it after the section has been given
    // away.
    if (!definition.sections.emplace(number, std::move(section)).second)
      Fail(TrFormat("section {}", number), Tr("repeated number"));
  }
  for (const json& node : ArrayOf(root, "groups", rootPlace))
    definition.groups.push_back(ParseGroup(node, Tr("group")));
  if (definition.groups.size() > kMaxGroupLevels)
    Fail(rootPlace, TrFormat("at most {} \"groups\"", kMaxGroupLevels));
  definition.captions = ParseCaptions(ObjectOf(root, "captions", rootPlace), Tr("captions"));
  // Comes last because it weighs the sections against the groups, and both must be complete.
  CheckRoles(definition);
  return definition;
}

}  // namespace

ReportDefinition ReportDefinition::Load(const std::string& path, TDateTime today) {
  const std::string prefix = TrFormat("Report definition {}: ", path);
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw Exception(prefix + Tr("cannot open the file"));
  json root;
  try {
    root = json::parse(file);
  } catch (const json::exception& error) {  // a syntax error, also a number beyond a double
    throw Exception(prefix + TrFormat("invalid JSON: {}", error.what()));
  }
  // Only DefinitionError is caught here, as it still lacks the path. The stem passed to Parse
  // names the report when the file gives no "name": "sales.json" becomes "sales".
  try {
    return Parse(root, std::filesystem::path(path).stem().string(), today);
  } catch (const DefinitionError& error) {
    throw Exception(prefix + error.what());
  }
}

// The pointer leads into `parameters` and holds until that list changes; null means no such name.
const ParamDef* ReportDefinition::FindParameter(const std::string& name) const {
  for (const ParamDef& parameter : parameters) {
    if (SameName(parameter.name, name))
      return &parameter;
  }
  return nullptr;
}

// Without a section marked pageHeading the answer is 1, whether or not a section 1 is defined.
// TnrwReport asks once, in its constructor, and prints that section at the start of each page.
int ReportDefinition::PageHeadingSection() const {
  for (const auto& [number, section] : sections) {
    if (section.role == SectionRole::PageHeading)
      return number;
  }
  return 1;
}

// Null for an undefined number is an ordinary answer: TnrwReport::HeightOf turns it into a height
// of one line.
const SectionLayout* ReportDefinition::FindSection(int number) const {
  const auto it = sections.find(number);
  return it == sections.end() ? nullptr : &it->second;
}

}  // namespace nrw
