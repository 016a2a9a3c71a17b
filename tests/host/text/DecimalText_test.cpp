// Hundredths from doubles: whole numbers, which skip the text, must come out as the text of
// the double would have them; the rounding of fractions stays that of the shortest text.
#include "text/DecimalText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string_view>

#include "nrw/Exception.h"

namespace nrw::decimal {
namespace {

// The definition: the shortest fixed-notation text that reads back as the double, rounded.
int64_t ThroughText(double value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return ParseHundredths(std::string_view(buffer, result.ptr - buffer), "Valor");
}

TEST(HundredthsFromDouble, AgreesWithTheShortestText) {
  const double kTwoTo53 = 9007199254740992.0;
  const struct {
    double value;
    int64_t hundredths;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {1.0, 100},
      {-1.0, -100},
      {123456789.0, 12345678900},
      {1e15, 100000000000000000},
      {kTwoTo53, 900719925474099200},
      {-kTwoTo53, -900719925474099200},
      {kTwoTo53 + 2, 900719925474099400},  // beyond 2^53: through the text
      {0.5, 50},
      {2.675, 268},  // stored as 2.67499999...; its shortest text rounds up
      {-2.675, -268},
      {0.005, 1},
      {0.004, 0},
      {1234.5, 123450},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(HundredthsFromDouble(c.value, "Valor"), c.hundredths);
    EXPECT_EQ(HundredthsFromDouble(c.value, "Valor"), ThroughText(c.value));
  }
}

TEST(HundredthsFromDouble, RefusesWhatDoesNotFit) {
  for (const double value : {1e16, -1e16, 1e300, std::nan(""), double{INFINITY}}) {
    SCOPED_TRACE(value);
    EXPECT_THROW(HundredthsFromDouble(value, "Valor"), Exception);
  }
}

}  // namespace
}  // namespace nrw::decimal
