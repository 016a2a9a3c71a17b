// Parsing company lists, merging their ranges and intersecting them.
#include "app/CompanyAccess.h"

#include <algorithm>
#include <charconv>

#include "app/UsageError.h"
#include "nrw/DisplayText.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"

namespace nrw::app {
namespace {

// Turns a company list into sorted, merged ranges and limits what a run asks for to what a user
// may see. Parse and Limit both read text through ParseRanges, which takes each number through
// Code, so a user's list and a request obey the same syntax. Format writes ranges back in that
// syntax, which means its output can be parsed again. An access is either everything, marked by
// all_, or its ranges; when all_ is set the ranges stay empty and are not consulted.
int64_t Code(std::string_view text, std::string_view item) {
  int64_t value = 0;
  // from_chars would accept a leading minus, so the digits are checked separately. Its own error
  // catches a number too large for 64 bits.
  const bool digits =
      !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!digits || error != std::errc() || end != text.data() + text.size())
    throw UsageError(
        TrFormat("'{}' is not a company code or a range of them (2, 1-3)", ShownValue(item)));
  return value;
}

}  // namespace

CompanyAccess CompanyAccess::Everything() {
  CompanyAccess access;
  access.all_ = true;
  return access;
}

// Returns ranges in ascending order that neither overlap nor touch; Format and Limit count on
// that.
CompanyAccess::Ranges CompanyAccess::ParseRanges(std::string_view text) {
  Ranges ranges;
  for (const std::string_view piece : SplitByAny(text, ";,")) {
    const std::string_view item = StripBlanksAndControls(piece);
    if (item.empty())
      throw UsageError(TrFormat("an empty item in the company list '{}'", ShownValue(text)));
    const size_t dash = item.find('-');
    if (dash == std::string_view::npos) {
      const int64_t code = Code(item, item);
      ranges.emplace_back(code, code);
      continue;
    }
    // The item is split at its first dash, so "1-2-3" fails on the high end "2-3" and "-5" on its
    // empty low end.
    const int64_t low = Code(StripBlanksAndControls(item.substr(0, dash)), item);
    const int64_t high = Code(StripBlanksAndControls(item.substr(dash + 1)), item);
    if (low > high)
      throw UsageError(TrFormat("'{}' is a reversed range of companies", ShownValue(item)));
    ranges.emplace_back(low, high);
  }
  std::sort(ranges.begin(), ranges.end());
  Ranges merged;
  for (const auto& range : ranges) {
    // The + 1 also joins ranges that merely touch: "5,1-3,4" sorts to 1-3, 4, 5 and becomes 1-5.
    // The max keeps the longer end when one range lies inside another, as 2-3 does in 1-9.
    if (!merged.empty() && range.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, range.second);
    else
      merged.push_back(range);
  }
  return merged;
}

std::string CompanyAccess::Format(const Ranges& ranges) {
  std::string text;
  for (const auto& [low, high] : ranges) {
    if (!text.empty())
      text += ';';
    text += std::to_string(low);
    // Two neighbouring codes are written as "2;3", and a dash is used from three codes on, as in
    // "1-3".
    if (high != low)
      text += (high == low + 1 ? ";" : "-") + std::to_string(high);
  }
  return text;
}

CompanyAccess CompanyAccess::Parse(std::string_view text) {
  const std::string_view stripped = StripBlanksAndControls(text);
  if (stripped == "*")
    return Everything();
  if (stripped.empty())
    throw UsageError(Tr("the company list is empty: give codes (2, 1-3;5) or * for all"));
  CompanyAccess access;
  access.ranges_ = ParseRanges(stripped);
  return access;
}

bool CompanyAccess::Allows(int64_t code) const {
  if (all_)
    return true;
  return std::any_of(ranges_.begin(), ranges_.end(), [code](const auto& range) {
    return range.first <= code && code <= range.second;
  });
}

std::optional<std::string> CompanyAccess::Limit(std::string_view asked) const {
  // With every company allowed the filter is passed on as typed, without being parsed here.
  if (all_)
    return std::string(asked);
  // An empty filter must not go through as it is, since it names no companies to limit; the user's
  // whole list takes its place.
  if (StripBlanksAndControls(asked).empty())
    return Format(ranges_);
  Ranges both;
  for (const auto& [askedLow, askedHigh] : ParseRanges(asked)) {
    for (const auto& [low, high] : ranges_) {
      // The overlap of two ranges runs from the larger low to the smaller high and is empty when
      // these cross. Asking 2-6 with 1-3;5 allowed gives 2-3 and 5, written "2;3;5".
      const int64_t from = std::max(askedLow, low);
      const int64_t to = std::min(askedHigh, high);
      if (from <= to)
        both.emplace_back(from, to);
    }
  }
  if (both.empty())
    return std::nullopt;
  return Format(both);
}

std::string CompanyAccess::Text() const {
  return all_ ? "*" : Format(ranges_);
}

}  // namespace nrw::app
