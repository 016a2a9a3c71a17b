// The file where nrw run keeps the times of its statements between runs, so that a run's
// read connections start the longest statements first (nrw/StatementHistory.h):
// $XDG_CACHE_HOME/nrw/statement-times, else ~/.cache/nrw/statement-times. It holds only
// hashes of statement shapes and seconds, never a statement or a value. Losing it costs
// nothing but the order of one run.
#pragma once

#include <memory>
#include <string>

#include "nrw/StatementHistory.h"

namespace nrw::app {

// The file's path; empty when neither XDG_CACHE_HOME nor HOME names a folder.
std::string StatementTimesPath();

// The history in the file (an empty one when there is none).
std::shared_ptr<StatementHistory> LoadStatementTimes(const std::string& path);
// Writes the history back, making its folder (mode 0700) when missing; a failure is
// ignored, as the file is only a help.
void SaveStatementTimes(const StatementHistory& history, const std::string& path);

}  // namespace nrw::app
