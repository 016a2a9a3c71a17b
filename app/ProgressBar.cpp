// Drawing the progress bar with carriage returns, so it stays on one line.
#include "app/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace nrw::app {
namespace {

// Draws a fixed-width bar over itself, and only when the whole percentage changes, so frequent
// calls to Update cost little output.
constexpr int kBarWidth = 40;

}  // namespace

ProgressBar::~ProgressBar() {
  if (drawn_) {
    // Writes 72 blanks; the longest line takes 69: 42 for the bar, 6 for the percentage, 21 for
    // two ten-digit counts.
    std::fprintf(out_, "\r%*s\r", kBarWidth + 32, "");
    std::fflush(out_);
  }
}

void ProgressBar::Update(int position, int total) {
  if (total <= 0)
    return;
  position = std::clamp(position, 0, total);
  // Widened because position * 100 overflows an int above 21,474,836.
  const int percent = static_cast<int>(static_cast<long long>(position) * 100 / total);
  if (percent == shownPercent_)
    return;
  shownPercent_ = percent;
  const int filled = percent * kBarWidth / 100;
  const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
  std::fprintf(out_, "\r[%s] %3d%% %d/%d", bar.c_str(), percent, position, total);
  std::fflush(out_);
  drawn_ = true;
}

bool ProgressBar::IsTerminal(std::FILE* out) {
  return isatty(fileno(out)) == 1;
}

}  // namespace nrw::app
