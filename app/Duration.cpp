// Reading a duration option.
#include "app/Duration.h"

#include <charconv>
#include <string_view>

#include "app/UsageError.h"
#include "nrw/Messages.h"

namespace nrw::app {

// Reads the leading digits with from_chars and takes all that follows as the unit, so a blank
// before the unit is refused.
int64_t ParseDuration(const std::string& text) {
  int64_t amount = 0;
  const char* end = text.data() + text.size();
  const auto [unitStart, error] = std::from_chars(text.data(), end, amount);
  const std::string_view unit(unitStart, static_cast<size_t>(end - unitStart));
  int64_t scale = 0;
  if (unit.empty() || unit == "ms")
    scale = 1;
  else if (unit == "s")
    scale = 1000;
  else if (unit == "min")
    scale = 60'000;
  else if (unit == "h")
    scale = 3'600'000;
  constexpr int64_t kDayMs = 86'400'000;
  // An unknown unit leaves scale 0, tested before the division. Dividing the limit keeps the
  // product from overflowing: for "25h", 86400000 / 3600000 is 24, so 25 is refused.
  if (error != std::errc() || unitStart == text.data() || amount < 0 || scale == 0 ||
      amount > kDayMs / scale)
    throw UsageError(
        TrFormat("'{}' is not a duration (such as 1500ms, 30s, 5min or 2h, at most a day)", text));
  return amount * scale;
}

}  // namespace nrw::app
