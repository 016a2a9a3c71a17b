// Making any bytes printable.
#include "render/CleanText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace nrw::render {
namespace {

// Each input is compared with its exact printable form, and the second test covers the variant
// that appends to a string.
TEST(CleanText, AnyBytesBecomeValidUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Literals break after \xFF, \x01 and \x7F because a hex escape would take the following b or c
  // as one more digit. Malformed input gives one U+FFFD per byte, so \xED\xA0\x80 gives three,
  // while the valid pair \xC2\x85 gives one.
  const std::pair<std::string, std::string> cases[] = {
      {"Ação 1.234,50", "Ação 1.234,50"},
      {"\xF0\x9F\x98\x80 ok", "\xF0\x9F\x98\x80 ok"},  // four bytes, kept
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"fim\xC3", "fim" + fffd},                        // cut sequence
      {"\xC0\xAF", fffd + fffd},                        // overlong '/'
      {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
      {"a\x01"
       "b\x7F"
       "c\xC2\x85",
       "a" + fffd + "b" + fffd + "c" + fffd},  // controls, C1
      {"a\tb", "a b"},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(CleanText(input), expected) << input;
}

TEST(CleanText, AppendsToWhatIsThere) {
  std::string out = "x=";
  AppendCleanText(out, "a\x1b");
  EXPECT_EQ(out, "x=a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace nrw::render
