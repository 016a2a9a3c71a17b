// How many threads or read connections a command uses unless told: the number of cores
// (one fewer above four), at most 14.
#pragma once

#include <string>

namespace nrw::app {

int DefaultJobs();
// The rule above, as the commands' help gives it.
std::string DefaultJobsRule();

}  // namespace nrw::app
