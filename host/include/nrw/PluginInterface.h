// The version of the interface between the host and its report plug-ins, which every
// plug-in exports under the name kPluginInterfaceSymbol and the loader compares with its
// own: a module built against other host headers is refused before any of its code runs.
#pragma once

#include <cstdint>

namespace nrw {

// Raised whenever a change to the public headers (the layout or virtual functions of the
// classes a plug-in shares with the host, the exports' signatures) means that a module
// built before it would misread this host.
inline constexpr std::uint32_t kPluginInterfaceVersion = 1;

// The exported object holding the version the module was built against.
inline constexpr const char* kPluginInterfaceSymbol = "nrwPluginInterface";

}  // namespace nrw
