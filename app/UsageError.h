// The error of a bad command line: an unknown or malformed option or parameter value, a
// missing input file. nrw ends with status 2 for it and with status 1 for any other error.
#pragma once

#include "nrw/Exception.h"

namespace nrw::app {

inline constexpr int kStatusRunFailed = 1;
inline constexpr int kStatusUsage = 2;

class UsageError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace nrw::app
