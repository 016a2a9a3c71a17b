#include "app/DefaultJobs.h"

#include <algorithm>
#include <thread>

namespace nrw::app {

int DefaultJobs() {
  // Measured on a level-3 run of 100 000 employees on 15 cores: 14 read connections run it
  // in 2.9 s against 4.6 s with 8, and 15 or 16 are no faster but hold more memory.
  constexpr int kMaxDefaultJobs = 14;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // On a larger machine one core is left to the run's own thread, which reads the rows as
  // they come; on a small one that thread mostly waits.
  const int jobs = cores > 4 ? cores - 1 : cores;
  return std::clamp(jobs, 1, kMaxDefaultJobs);
}

}  // namespace nrw::app
