// A progress bar drawn on one line of a terminal while a report prints.
#pragma once

#include <cstdio>

namespace nrw::app {

class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* out) : out_(out) {}
  // Clears the line when anything was drawn.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Redraws when the shown percentage changes.
  void Update(int position, int total);

  // True when `out` is a terminal.
  static bool IsTerminal(std::FILE* out);

 private:
  std::FILE* out_;
  int shownPercent_ = -1;
  bool drawn_ = false;
};

}  // namespace nrw::app
