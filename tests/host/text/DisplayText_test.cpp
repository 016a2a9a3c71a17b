// Text from outside shown safely: controls and broken UTF-8 escaped, long values cut.
#include "nrw/DisplayText.h"

#include <gtest/gtest.h>

#include <string>

namespace nrw {
namespace {

TEST(DisplayText, EscapesControlsAndBytesThatAreNotUtf8) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain ação 01.02", "plain ação 01.02"},
      {"a\x1b[31mred", "a\\x1B[31mred"},
      {"tab\there\r\n", "tab\\there\\r\\n"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7F"},
      {"c1 \xc2\x9b"
       "31m",
       "c1 \\x9B31m"},  // U+009B, the one-character CSI
      {"nbsp \xc2\xa0.", "nbsp \xc2\xa0."},
      {"cut \xc3", "cut \\xC3"},
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
      {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(EscapeControls(c.text), c.shown);
  }
  EXPECT_EQ(EscapeControls("line 1\nline\t2", true), "line 1\nline\\t2");
}

TEST(DisplayText, ShownValuesAreCutAfterTheirLengthInCodePoints) {
  EXPECT_EQ(ShownValue(std::string(80, 'x')), std::string(80, 'x'));
  EXPECT_EQ(ShownValue(std::string(100000, 'x')), std::string(80, 'x') + "…");
  EXPECT_EQ(ShownValue("çãoção", 3), "ção…");
  // An escape counts as the characters it is written with.
  EXPECT_EQ(ShownValue("\x1b\x1b", 5), "\\x1B\\…");
}

}  // namespace
}  // namespace nrw
