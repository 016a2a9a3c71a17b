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

[[noreturn]] void Fail(const std::string& where, const std::string& problem) {
  throw DefinitionError(where + ": " + problem);
}

// Refuses keys the format does not know, so a misspelt key is reported, not ignored.
void OnlyKeys(const json& object, std::initializer_list<std::string_view> keys,
              const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
      Fail(where, "chave desconhecida \"" + key + "\"");
  }
}

const json* Member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string TextOf(const json& object, const char* key, const std::string& where, bool required,
                   std::string fallback = {}) {
  const json* value = Member(object, key);
  if (value == nullptr) {
    if (required)
      Fail(where, std::string("falta \"") + key + "\"");
    return fallback;
  }
  if (!value->is_string())
    Fail(where, std::string("\"") + key + "\" deve ser um texto");
  return value->get<std::string>();
}

int IntegerOf(const json& object, const char* key, const std::string& where, int fallback,
              int minimum) {
  const json* value = Member(object, key);
  if (value == nullptr)
    return fallback;
  if (!value->is_number_integer())
    Fail(where, std::string("\"") + key + "\" deve ser um número inteiro");
  const auto number = value->get<long long>();
  if (number < minimum || number > 1'000'000)
    Fail(where, std::string("\"") + key + "\" fora do intervalo: " + std::to_string(number));
  return static_cast<int>(number);
}

const json& ArrayOf(const json& object, const char* key, const std::string& where) {
  static const json empty = json::array();
  const json* value = Member(object, key);
  if (value == nullptr)
    return empty;
  if (!value->is_array())
    Fail(where, std::string("\"") + key + "\" deve ser uma lista");
  return *value;
}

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
  Fail(where, "editor desconhecido \"" + text + "\" (text, integer, date, choice, interval)");
}

Align AlignOf(const std::string& text, const std::string& where) {
  if (text == "left")
    return Align::Left;
  if (text == "right")
    return Align::Right;
  if (text == "center")
    return Align::Center;
  Fail(where, "alinhamento desconhecido \"" + text + "\" (left, right, center)");
}

// "{today}", or an ISO date whose year may be "{year}", "{year-N}" or "{year+N}".
std::string ResolveDate(const std::string& text, TDateTime today, const std::string& where) {
  if (text.empty())
    return text;
  if (text == "{today}")
    return FormatIsoDate(DateOf(today));
  std::string resolved = text;
  if (resolved.starts_with("{year")) {
    const size_t close = resolved.find('}');
    if (close == std::string::npos)
      Fail(where, "data padrão inválida \"" + text + "\"");
    const std::string offsetText = resolved.substr(5, close - 5);
    int offset = 0;
    if (!offsetText.empty()) {
      const char* begin = offsetText.data() + (offsetText[0] == '+' ? 1 : 0);
      const char* end = offsetText.data() + offsetText.size();
      const auto [stop, error] = std::from_chars(begin, end, offset);
      if ((offsetText[0] != '+' && offsetText[0] != '-') || error != std::errc() || stop != end)
        Fail(where, "data padrão inválida \"" + text + "\"");
    }
    const int year = DecodeDateTime(today).year + offset;
    if (year < 1 || year > 9999)
      Fail(where, "data padrão fora do calendário \"" + text + "\"");
    resolved = fmt::format("{:04}", year) + resolved.substr(close + 1);
  }
  TDateTime value = 0;
  if (!TryParseIsoDate(resolved, value))
    Fail(where, "data padrão inválida \"" + text + "\" (AAAA-MM-DD, {year}, {today})");
  return resolved;
}

ParamDef ParseParameter(const json& node, const std::string& where, TDateTime today) {
  if (!node.is_object())
    Fail(where, "cada parâmetro deve ser um objeto");
  ParamDef parameter;
  parameter.name = TextOf(node, "name", where, true);
  const std::string place = where + " '" + parameter.name + "'";
  OnlyKeys(node, {"name", "caption", "editor", "default", "choices", "width"}, place);
  if (!TnpqPowerParam::IsValidName(parameter.name))
    Fail(where, "nome de parâmetro deve ter de 1 a " +
                    std::to_string(TnpqPowerParam::kMaxNameLength) + " caracteres");
  parameter.caption = TextOf(node, "caption", place, false);
  parameter.editor = EditorOf(TextOf(node, "editor", place, false, "text"), place);
  parameter.width = IntegerOf(node, "width", place, 0, 0);

  if (const json* fallback = Member(node, "default")) {
    if (fallback->is_string())
      parameter.defaultValue = fallback->get<std::string>();
    else if (fallback->is_number_integer() && parameter.editor == EditorKind::Integer)
      parameter.defaultValue = std::to_string(fallback->get<long long>());
    else
      Fail(place, "\"default\" deve ser um texto");
  }

  for (const json& choice : ArrayOf(node, "choices", place)) {
    if (!choice.is_object())
      Fail(place, "cada opção deve ser um objeto");
    OnlyKeys(choice, {"value", "text"}, place);
    parameter.choices.push_back(
        {TextOf(choice, "value", place, true), TextOf(choice, "text", place, true)});
  }
  if (parameter.editor == EditorKind::Choice && parameter.choices.empty())
    Fail(place, "um editor choice precisa de \"choices\"");
  if (parameter.editor != EditorKind::Choice && !parameter.choices.empty())
    Fail(place, "\"choices\" só vale para o editor choice");

  const std::string& value = parameter.defaultValue;
  switch (parameter.editor) {
    case EditorKind::Date:
      parameter.defaultValue = ResolveDate(value, today, place);
      break;
    case EditorKind::Integer:
      if (!value.empty() && !IsWholeNumber(value))
        Fail(place, "padrão não é um número inteiro: \"" + value + "\"");
      break;
    case EditorKind::Choice:
      if (!value.empty() && std::none_of(parameter.choices.begin(), parameter.choices.end(),
                                         [&](const ChoiceDef& c) { return c.value == value; }))
        Fail(place, "padrão não está entre as opções: \"" + value + "\"");
      break;
    case EditorKind::Text:
    case EditorKind::Interval:
      break;
  }
  return parameter;
}

SectionLayout ParseSection(const json& node, const std::string& where) {
  if (!node.is_object())
    Fail(where, "cada seção deve ser um objeto");
  if (!Member(node, "number"))
    Fail(where, "falta \"number\"");
  SectionLayout section;
  section.number = IntegerOf(node, "number", where, 0, 1);
  const std::string place = where + " " + std::to_string(section.number);
  OnlyKeys(node, {"number", "height", "fields"}, place);
  section.height = IntegerOf(node, "height", place, 1, 1);
  for (const json& field : ArrayOf(node, "fields", place)) {
    if (!field.is_object())
      Fail(place, "cada campo deve ser um objeto");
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

ReportDefinition Parse(const json& root, const std::string& stem, TDateTime today) {
  if (!root.is_object())
    Fail("raiz", "o arquivo deve conter um objeto JSON");
  OnlyKeys(root, {"name", "title", "pageHeight", "parameters", "sections"}, "raiz");
  ReportDefinition definition;
  definition.name = TextOf(root, "name", "raiz", false, stem);
  definition.title = TextOf(root, "title", "raiz", false);
  definition.pageHeight = IntegerOf(root, "pageHeight", "raiz", 60, 1);

  for (const json& node : ArrayOf(root, "parameters", "raiz")) {
    ParamDef parameter = ParseParameter(node, "parâmetro", today);
    if (definition.FindParameter(parameter.name) != nullptr)
      Fail("parâmetro '" + parameter.name + "'", "nome repetido");
    definition.parameters.push_back(std::move(parameter));
  }
  for (const json& node : ArrayOf(root, "sections", "raiz")) {
    SectionLayout section = ParseSection(node, "seção");
    const int number = section.number;
    if (!definition.sections.emplace(number, std::move(section)).second)
      Fail("seção " + std::to_string(number), "número repetido");
  }
  return definition;
}

}  // namespace

ReportDefinition ReportDefinition::Load(const std::string& path, TDateTime today) {
  const std::string prefix = "Definição de relatório " + path + ": ";
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw Exception(prefix + "não foi possível abrir o arquivo");
  json root;
  try {
    root = json::parse(file);
  } catch (const json::parse_error& error) {
    throw Exception(prefix + "JSON inválido: " + error.what());
  }
  try {
    return Parse(root, std::filesystem::path(path).stem().string(), today);
  } catch (const DefinitionError& error) {
    throw Exception(prefix + error.what());
  }
}

const ParamDef* ReportDefinition::FindParameter(const std::string& name) const {
  for (const ParamDef& parameter : parameters) {
    if (SameName(parameter.name, name))
      return &parameter;
  }
  return nullptr;
}

const SectionLayout* ReportDefinition::FindSection(int number) const {
  const auto it = sections.find(number);
  return it == sections.end() ? nullptr : &it->second;
}

}  // namespace nrw
