#include "app/DefaultJobs.h"

#include <algorithm>
#include <thread>

namespace nrw::app {

int DefaultJobs() {
  constexpr int kMaxDefaultJobs = 8;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxDefaultJobs);
}

}  // namespace nrw::app
