// Unit filters of the report parameters: the user's list of codes, ranges and subtrees
// turned into a condition on one column. Every value is parsed and written back as a
// literal of its kind (a number, or a quoted text with its quotes doubled), so the text can
// choose rows but never change the statement around the condition. The syntax is described
// for users in docs/filters.md.
//
// Condition form, items in the order typed, joined by " or ":
//   value      col = 7                 col = '01.02'
//   range      col between 3 and 5     col between '01' and '02.99'
//   subtree    col = '01.02' or substr(col, 1, 6) = '01.02.'
// wrapped as " and (...)"; an empty or blank text gives "".
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <absl/strings/str_join.h>

#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "nrw/Strings.h"
#include "nrw/Utf8.h"

namespace nrw {
namespace {

class FilterBuilder {
 public:
  FilterBuilder(std::string_view column, std::string_view text, TnpqTypeInclusionEx kind)
      : column_(column), text_(text), kind_(kind) {}

  std::string Build() {
    std::vector<std::string> conditions;
    for (const std::string_view piece : SplitByAny(text_, ";,")) {
      const std::string_view item = StripBlanksAndControls(piece);
      if (item.empty())
        Fail("item vazio em \"" + std::string(StripBlanksAndControls(text_)) + "\".");
      conditions.push_back(kind_ == TnpqTypeInclusionEx::Codigo ? CodeItem(item)
                                                                : ClassificationItem(item));
    }
    return " and (" + absl::StrJoin(conditions, " or ") + ")";
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw Exception("Filtro inválido em " + column_ + ": " + what);
  }

  static std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

  // Both ends of a range around the separator at `at`, or a failure naming the item.
  std::pair<std::string_view, std::string_view> RangeEnds(std::string_view item, size_t at,
                                                          size_t separatorLength) const {
    const std::string_view low = StripBlanksAndControls(item.substr(0, at));
    const std::string_view high = StripBlanksAndControls(item.substr(at + separatorLength));
    if (low.empty() || high.empty())
      Fail(Quoted(item) + " é um intervalo incompleto.");
    return {low, high};
  }

  int64_t Code(std::string_view text) const {
    int64_t value = 0;
    const bool digitsOnly =
        !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!digitsOnly || error != std::errc() || end != text.data() + text.size())
      Fail(Quoted(text) + " não é um código.");
    return value;
  }

  std::string CodeItem(std::string_view item) const {
    const size_t dash = item.find('-');
    if (dash == std::string_view::npos)
      return column_ + " = " + std::to_string(Code(item));
    const auto [lowText, highText] = RangeEnds(item, dash, 1);
    const int64_t low = Code(lowText), high = Code(highText);
    if (low > high)
      Fail(Quoted(item) + " é um intervalo invertido (o início é maior que o fim).");
    return column_ + " between " + std::to_string(low) + " and " + std::to_string(high);
  }

  void CheckClassification(std::string_view value, std::string_view item) const {
    for (const char c : value) {
      if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
        Fail(Quoted(item) + " contém um caractere inválido.");
    }
    if (!IsValidUtf8(value))
      Fail(Quoted(item) + " contém um caractere inválido.");
    if (value.find('*') != std::string_view::npos)
      Fail(Quoted(item) + ": o \"*\" só pode encerrar uma classificação.");
  }

  std::string ClassificationItem(std::string_view item) const {
    if (!item.empty() && item.back() == '*') {
      std::string_view prefix = StripBlanksAndControls(item.substr(0, item.size() - 1));
      while (!prefix.empty() && prefix.back() == '.')
        prefix.remove_suffix(1);
      if (prefix.empty())
        Fail(Quoted(item) + " não indica uma classificação.");
      CheckClassification(prefix, item);
      if (prefix.find("..") != std::string_view::npos || prefix.find('-') != std::string_view::npos)
        Fail(Quoted(item) + ": o \"*\" só pode encerrar uma classificação.");
      const std::string children = std::string(prefix) + ".";
      // No parentheses of its own: the items are joined by "or" inside the wrapper.
      return column_ + " = " + ValorParaSQL(Variant(std::string(prefix))) + " or substr(" +
             column_ + ", 1, " + std::to_string(CountCodePoints(children)) +
             ") = " + ValorParaSQL(Variant(children));
    }
    size_t at = item.find("..");
    size_t separatorLength = 2;
    if (at == std::string_view::npos) {
      at = item.find('-');
      separatorLength = 1;
    }
    if (at == std::string_view::npos) {
      CheckClassification(item, item);
      return column_ + " = " + ValorParaSQL(Variant(std::string(item)));
    }
    const auto [low, high] = RangeEnds(item, at, separatorLength);
    for (const std::string_view end : {low, high}) {
      CheckClassification(end, item);
      if (end.find("..") != std::string_view::npos || end.find('-') != std::string_view::npos)
        Fail(Quoted(item) + " não é um intervalo válido.");
    }
    if (low > high)
      Fail(Quoted(item) + " é um intervalo invertido (o início é maior que o fim).");
    return column_ + " between " + ValorParaSQL(Variant(std::string(low))) + " and " +
           ValorParaSQL(Variant(std::string(high)));
  }

  std::string column_;
  std::string_view text_;
  TnpqTypeInclusionEx kind_;
};

}  // namespace

// The flag and the number are part of the host's call and select nothing: the condition
// always keeps the rows named by the text.
std::string FilterInterval(const std::vector<std::string>& columns, const std::string& text,
                           const std::vector<TnpqTypeInclusionEx>& kinds, bool /*flag*/,
                           int /*number*/) {
  if (columns.size() != 1 || kinds.size() != 1)
    throw Exception("FilterInterval: exactly one column and one kind are supported");
  if (kinds[0] != TnpqTypeInclusionEx::Codigo && kinds[0] != TnpqTypeInclusionEx::Classificacao)
    throw Exception("FilterInterval: unsupported kind for " + columns[0]);
  if (StripBlanksAndControls(text).empty())
    return {};
  return FilterBuilder(columns[0], text, kinds[0]).Build();
}

}  // namespace nrw
