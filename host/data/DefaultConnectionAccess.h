// The default connection as a pointer, for helpers that have a fallback when none is set.
#pragma once

#include "nrw/Connection.h"

namespace nrw {

// nullptr when no default connection is set.
Connection* FindDefaultConnection();

}  // namespace nrw
