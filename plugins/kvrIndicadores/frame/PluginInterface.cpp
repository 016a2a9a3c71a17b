// The host interface version this module was built against, which the host's loader reads
// before it calls anything here.
#include "nrw/PluginInterface.h"

extern "C" {
__attribute__((visibility("default"))) extern const std::uint32_t nrwPluginInterface;
const std::uint32_t nrwPluginInterface = nrw::kPluginInterfaceVersion;
}
