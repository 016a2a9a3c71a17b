// Unit filters of the report parameters: the user's list of codes, ranges and subtrees
// turned into a condition on one column. Every value is parsed and written back as a
// literal of its kind (a number, or a quoted text with its quotes doubled), so the text can
// choose rows but never change the statement around the condition. The syntax is described
// for users in docs/filters.md.
//
// Condition form: the single values first, as one list, then the ranges and subtrees in the
// order typed, joined by " or ":
//   one value  col = 7                 col = '01.02'
//   values     col in (7, 9, 12)       col in ('01', '02.01')
//   (over 32)  +col in (7, 9, ...)     (col || '') in ('01', '02.01', ...)
//   range      col between 3 and 5     col between '01' and '02.99'
//   subtree    col = '01.02' or substr(col, 1, 6) = '01.02.'
//              (the unit joins the values; one substr list per prefix length)
// wrapped as " and (...)"; an empty or blank text gives "". Beyond 32 code ranges, the
// narrow ones join the list of values; beyond 32 alternatives, they are nested in halves
// within parentheses, so tens of thousands of items stay within the database's limit on the
// depth of an expression, and a row is checked against a searched list instead of each item.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <absl/strings/str_join.h>

#include "nrw/DataHelpers.h"
#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"
#include "nrw/Utf8.h"

namespace nrw {
namespace {

class FilterBuilder {
 public:
  FilterBuilder(std::string_view column, std::string_view text, TnpqTypeInclusionEx kind)
      : column_(column), text_(text), kind_(kind) {}

  std::string Build() {
    for (const std::string_view piece : SplitByAny(text_, ";,")) {
      const std::string_view item = StripBlanksAndControls(piece);
      if (item.empty())
        Fail(TrFormat("empty item in \"{}\".", ShownValue(StripBlanksAndControls(text_))));
      if (kind_ == TnpqTypeInclusionEx::Codigo)
        CodeItem(item);
      else
        ClassificationItem(item);
    }
    PlaceCodeRanges();
    std::vector<std::string> terms;
    if (values_.size() == 1)
      terms.push_back(column_ + " = " + values_.front());
    else if (values_.size() > 1)
      terms.push_back((values_.size() <= kFlatAlternatives ? column_ : TestedOnEachRow()) +
                      " in (" + absl::StrJoin(values_, ", ") + ")");
    for (const auto& [length, literals] : subtrees_) {
      const std::string start = "substr(" + column_ + ", 1, " + std::to_string(length) + ")";
      terms.push_back(literals.size() == 1 ? start + " = " + literals.front()
                                           : start + " in (" + absl::StrJoin(literals, ", ") + ")");
    }
    terms.insert(terms.end(), std::make_move_iterator(ranges_.begin()),
                 std::make_move_iterator(ranges_.end()));
    return " and (" + Alternatives(terms, 0, terms.size()) + ")";
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EInvalidFilter(TrFormat("Invalid filter on {}: {}", column_, what));
  }

  // An item as the message shows it: quoted, escaped, cut when long.
  static std::string Quoted(std::string_view text) { return "\"" + ShownValue(text) + "\""; }

  // Both ends of a range around the separator at `at`, or a failure naming the item.
  std::pair<std::string_view, std::string_view> RangeEnds(std::string_view item, size_t at,
                                                          size_t separatorLength) const {
    const std::string_view low = StripBlanksAndControls(item.substr(0, at));
    const std::string_view high = StripBlanksAndControls(item.substr(at + separatorLength));
    if (low.empty() || high.empty())
      Fail(TrFormat("{} is an incomplete range.", Quoted(item)));
    return {low, high};
  }

  int64_t Code(std::string_view text) const {
    int64_t value = 0;
    const bool digitsOnly =
        !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!digitsOnly || error != std::errc() || end != text.data() + text.size())
      Fail(TrFormat("{} is not a code.", Quoted(text)));
    return value;
  }

  void CodeItem(std::string_view item) {
    const size_t dash = item.find('-');
    if (dash == std::string_view::npos)
      return AddValue(std::to_string(Code(item)));
    const auto [lowText, highText] = RangeEnds(item, dash, 1);
    const int64_t low = Code(lowText), high = Code(highText);
    if (low > high)
      Fail(TrFormat("{} is a reversed range (its start is greater than its end).", Quoted(item)));
    codeRanges_.emplace_back(low, high);
  }

  // Many alternatives are tried one by one on every row; a list of values is searched. So
  // when the code ranges are many, the narrow ones (after merging those that overlap or
  // touch) join the values, as long as the list stays within kMaxListedValues.
  void PlaceCodeRanges() {
    if (codeRanges_.size() > kFlatAlternatives) {
      std::sort(codeRanges_.begin(), codeRanges_.end());
      std::vector<std::pair<int64_t, int64_t>> merged;
      for (const auto& range : codeRanges_) {
        if (!merged.empty() && range.first <= merged.back().second + 1)
          merged.back().second = std::max(merged.back().second, range.second);
        else
          merged.push_back(range);
      }
      codeRanges_.clear();
      for (const auto& [low, high] : merged) {
        const uint64_t width = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
        if (width <= kMaxListedValues && values_.size() + width <= kMaxListedValues) {
          for (int64_t code = low;; ++code) {
            AddValue(std::to_string(code));
            if (code == high)
              break;
          }
        } else {
          codeRanges_.emplace_back(low, high);
        }
      }
    }
    for (const auto& [low, high] : codeRanges_)
      ranges_.push_back(column_ + " between " + std::to_string(low) + " and " +
                        std::to_string(high));
  }

  void CheckClassification(std::string_view value, std::string_view item) const {
    for (const char c : value) {
      if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
        Fail(TrFormat("{} contains an invalid character.", Quoted(item)));
    }
    if (!IsValidUtf8(value))
      Fail(TrFormat("{} contains an invalid character.", Quoted(item)));
    if (value.find('*') != std::string_view::npos)
      Fail(TrFormat("{}: a \"*\" may only end a classification.", Quoted(item)));
  }

  void ClassificationItem(std::string_view item) {
    if (!item.empty() && item.back() == '*') {
      std::string_view prefix = StripBlanksAndControls(item.substr(0, item.size() - 1));
      while (!prefix.empty() && prefix.back() == '.')
        prefix.remove_suffix(1);
      if (prefix.empty())
        Fail(TrFormat("{} names no classification.", Quoted(item)));
      CheckClassification(prefix, item);
      if (prefix.find("..") != std::string_view::npos || prefix.find('-') != std::string_view::npos)
        Fail(TrFormat("{}: a \"*\" may only end a classification.", Quoted(item)));
      const std::string children = std::string(prefix) + ".";
      // The unit itself is one more value; what lies under it is found by its first
      // characters, one list per length of them.
      AddValue(ValorParaSQL(Variant(std::string(prefix))));
      const int length = static_cast<int>(CountCodePoints(children));
      auto group = std::find_if(subtrees_.begin(), subtrees_.end(),
                                [&](const auto& entry) { return entry.first == length; });
      if (group == subtrees_.end())
        group = subtrees_.insert(subtrees_.end(), {length, {}});
      const std::string literal = ValorParaSQL(Variant(children));
      if (std::find(group->second.begin(), group->second.end(), literal) == group->second.end())
        group->second.push_back(literal);
      return;
    }
    size_t at = item.find("..");
    size_t separatorLength = 2;
    if (at == std::string_view::npos) {
      at = item.find('-');
      separatorLength = 1;
    }
    if (at == std::string_view::npos) {
      CheckClassification(item, item);
      return AddValue(ValorParaSQL(Variant(std::string(item))));
    }
    const auto [low, high] = RangeEnds(item, at, separatorLength);
    for (const std::string_view end : {low, high}) {
      CheckClassification(end, item);
      if (end.find("..") != std::string_view::npos || end.find('-') != std::string_view::npos)
        Fail(TrFormat("{} is not a valid range.", Quoted(item)));
    }
    if (low > high)
      Fail(TrFormat("{} is a reversed range (its start is greater than its end).", Quoted(item)));
    ranges_.push_back(column_ + " between " + ValorParaSQL(Variant(std::string(low))) + " and " +
                      ValorParaSQL(Variant(std::string(high))));
  }

  // The column as an expression of its value that no index holds. A database searches an
  // index once for each value of a list on a column the index holds after columns it already
  // matches (a contract's location row, say): with thousands of values that is thousands of
  // searches for each row joined. A long list is better checked against the one row found.
  std::string TestedOnEachRow() const {
    return kind_ == TnpqTypeInclusionEx::Codigo ? "+" + column_ : "(" + column_ + " || '')";
  }

  // A value typed again adds nothing to the list.
  void AddValue(std::string literal) {
    if (seenValues_.insert(literal).second)
      values_.push_back(std::move(literal));
  }

  // terms[begin, end) joined by " or ": a flat chain up to kFlatAlternatives terms, beyond
  // that two halves in parentheses, each built the same way, so the expression's depth
  // grows with the logarithm of the count (SQLite refuses trees deeper than 1000).
  static std::string Alternatives(const std::vector<std::string>& terms, size_t begin, size_t end) {
    if (end - begin <= kFlatAlternatives)
      return absl::StrJoin(terms.begin() + begin, terms.begin() + end, " or ");
    const size_t middle = begin + (end - begin) / 2;
    return "(" + Alternatives(terms, begin, middle) + ") or (" + Alternatives(terms, middle, end) +
           ")";
  }

  static constexpr size_t kFlatAlternatives = 32;
  static constexpr size_t kMaxListedValues = 200000;

  std::string column_;
  std::string_view text_;
  TnpqTypeInclusionEx kind_;
  std::vector<std::string> values_;  // literals of single values, in the order typed
  std::unordered_set<std::string> seenValues_;
  std::vector<std::pair<int64_t, int64_t>> codeRanges_;  // in the order typed
  // Literals "C." of the subtrees C*, by their length in code points, in the order typed.
  std::vector<std::pair<int, std::vector<std::string>>> subtrees_;
  std::vector<std::string> ranges_;  // conditions of ranges and subtrees, in the order typed
};

}  // namespace

// The flag and the number are part of the host's call and select nothing: the condition
// always keeps the rows named by the text.
std::string FilterInterval(const std::vector<std::string>& columns, const std::string& text,
                           const std::vector<TnpqTypeInclusionEx>& kinds, bool /*flag*/,
                           int /*number*/) {
  if (columns.size() != 1 || kinds.size() != 1)
    throw Exception(Tr("FilterInterval: exactly one column and one kind are supported"));
  if (kinds[0] != TnpqTypeInclusionEx::Codigo && kinds[0] != TnpqTypeInclusionEx::Classificacao)
    throw Exception(TrFormat("FilterInterval: unsupported kind for {}", columns[0]));
  if (StripBlanksAndControls(text).empty())
    return {};
  return FilterBuilder(columns[0], text, kinds[0]).Build();
}

}  // namespace nrw
