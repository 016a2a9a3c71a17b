// How many threads or read connections a command uses unless told: the number of cores,
// at most 8.
#pragma once

namespace nrw::app {

int DefaultJobs();

}  // namespace nrw::app
