// The companies one user of `nrw serve` may report on, and the company filter a run of theirs
// gets: what was asked, limited to those companies. Both are written as the company filter
// item takes them: codes and ranges A-B separated by ';' or ',' ("2", "1-3;5"), or "*" for
// every company. A run never widens past the user's companies, whatever the request holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nrw::app {

class CompanyAccess {
 public:
  // Every company.
  static CompanyAccess Everything();
  // "*" or a list of codes and ranges; raises UsageError naming the item that is neither.
  static CompanyAccess Parse(std::string_view text);

  bool All() const { return all_; }
  bool Allows(int64_t code) const;
  // The company filter of a run that asked for `asked`: `asked` itself for every company; for
  // some, the companies asked that are among them, or all of them for an empty filter.
  // nullopt when none of the companies asked is allowed. Raises UsageError when `asked` is
  // not a list of codes and ranges.
  std::optional<std::string> Limit(std::string_view asked) const;
  // "*", or the codes and ranges, merged and in order ("1-3;5").
  std::string Text() const;

 private:
  using Ranges = std::vector<std::pair<int64_t, int64_t>>;
  static Ranges ParseRanges(std::string_view text);
  static std::string Format(const Ranges& ranges);

  bool all_ = false;
  Ranges ranges_;  // sorted, merged, both ends included
};

}  // namespace nrw::app
