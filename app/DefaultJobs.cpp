#include "app/DefaultJobs.h"

#include <algorithm>
#include <thread>

namespace nrw::app {
namespace {

// Measured on a level-3 run of 100 000 employees on 15 cores: 14 read connections run it
// in 2.9 s against 4.6 s with 8, and 15 or 16 are no faster but hold more memory.
constexpr int kMaxDefaultJobs = 14;
// On a larger machine one core is left to the run's own thread, which reads the rows as
// they come; on a small one that thread mostly waits.
constexpr int kCoresAllUsed = 4;

}  // namespace

int DefaultJobs() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int jobs = cores > kCoresAllUsed ? cores - 1 : cores;
  return std::clamp(jobs, 1, kMaxDefaultJobs);
}

std::string DefaultJobsRule() {
  return "the number of cores, one fewer above " + std::to_string(kCoresAllUsed) + ", at most " +
         std::to_string(kMaxDefaultJobs);
}

}  // namespace nrw::app
