// The progress bar redraws its one line only when the percentage changes and clears it at
// the end.
#include "app/ProgressBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace nrw::app {
namespace {

std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::fseek(file, 0, SEEK_SET);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    text += static_cast<char>(c);
  return text;
}

TEST(ProgressBar, DrawsOnChangeAndClearsAtTheEnd) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    ProgressBar bar(file);
    bar.Update(0, 0);  // no total: nothing to show
    EXPECT_EQ(Contents(file), "");
    std::fseek(file, 0, SEEK_END);
    bar.Update(1, 4);
    bar.Update(1, 4);
    std::string text = Contents(file);
    EXPECT_EQ(text.find("\r["), 0u);
    EXPECT_NE(text.find(" 25% 1/4"), std::string::npos);
    EXPECT_EQ(text.find('\r', 1), std::string::npos) << "drawn twice for the same percentage";
    std::fseek(file, 0, SEEK_END);
    bar.Update(9, 4);  // beyond the total shows as complete
    text = Contents(file);
    EXPECT_NE(text.find("[########################################] 100% 4/4"), std::string::npos);
    std::fseek(file, 0, SEEK_END);
  }
  const std::string text = Contents(file);
  EXPECT_EQ(text.back(), '\r');
  EXPECT_NE(text.rfind("  \r"), std::string::npos);
  std::fclose(file);
}

TEST(ProgressBar, AFileIsNoTerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(ProgressBar::IsTerminal(file));
  std::fclose(file);
}

}  // namespace
}  // namespace nrw::app
