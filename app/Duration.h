// Durations typed on the command line: a whole number with a unit.
#pragma once

#include <cstdint>
#include <string>

namespace nrw::app {

// "1500ms", "30s", "5min", "2h" (or a bare number of milliseconds) as milliseconds.
// Raises UsageError for anything else, or beyond a day.
int64_t ParseDuration(const std::string& text);

}  // namespace nrw::app
