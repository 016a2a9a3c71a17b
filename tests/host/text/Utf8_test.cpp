// Characters of UTF-8 text (counted as code points, well-formed text told from the rest)
// and the trimming and splitting of text.
#include "nrw/Utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "nrw/Strings.h"

namespace nrw {
namespace {

TEST(Utf8, ValidTextAndItsCodePoints) {
  const struct {
    std::string text;
    size_t codePoints;
  } cases[] = {
      {"", 0}, {"abc", 3}, {"Ação", 4}, {"€", 1}, {"\xF0\x9F\x98\x80", 1}, {"\xF4\x8F\xBF\xBF", 1},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(IsValidUtf8(c.text)) << c.text;
    EXPECT_EQ(CountCodePoints(c.text), c.codePoints) << c.text;
  }
}

TEST(Utf8, DecodesTheFirstSequence) {
  const struct {
    std::string text;
    size_t length;
    char32_t codePoint;
  } cases[] = {
      {"a", 1, U'a'},     {"ção", 2, U'ç'}, {"€!", 3, U'€'}, {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xC0\xAF", 0, 0}, {"", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t codePoint = 0;
    EXPECT_EQ(DecodeUtf8(c.text, codePoint), c.length) << testing::PrintToString(c.text);
    if (c.length > 0) {
      EXPECT_EQ(codePoint, c.codePoint) << testing::PrintToString(c.text);
    }
  }
}

TEST(Utf8, MalformedTextIsRefused) {
  const std::string cases[] = {
      "\x80",              // a continuation byte alone
      "\xC3",              // a sequence cut short
      "a\xE2\x82",         // cut short at the end
      "\xC3\x28",          // a lead byte followed by a plain one
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong in three bytes
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xFF",
  };
  for (const std::string& text : cases)
    EXPECT_FALSE(IsValidUtf8(text)) << testing::PrintToString(text);
}

TEST(Strings, StripsAndSplits) {
  EXPECT_EQ(StripBlanks(" \t a b \r\n"), "a b");
  EXPECT_EQ(StripBlanks("\x01x\x01"), "\x01x\x01");  // control characters are not blanks
  EXPECT_EQ(StripBlanksAndControls("\x01 x \x1f"), "x");
  EXPECT_EQ(StripBlanksAndControls("\t \x7f"), "\x7f");  // DEL is above the blank
  EXPECT_EQ(SplitByAny("a;b,,c", ";,"), (std::vector<std::string_view>{"a", "b", "", "c"}));
  EXPECT_EQ(SplitByAny("", ";"), (std::vector<std::string_view>{""}));
}

}  // namespace
}  // namespace nrw
