// A report module as one built against other host headers would be: both entry points are
// there, and its host interface version is the host's plus NRW_TEST_INTERFACE_OFFSET, or
// missing when that is not defined. The loader must refuse it before calling either.
#include <cstdlib>

#include "nrw/PluginInterface.h"

extern "C" {
#ifdef NRW_TEST_INTERFACE_OFFSET
__attribute__((visibility("default"))) extern const std::uint32_t nrwPluginInterface;
const std::uint32_t nrwPluginInterface = nrw::kPluginInterfaceVersion + NRW_TEST_INTERFACE_OFFSET;
#endif
__attribute__((visibility("default"))) void Imprimir(void*) {
  std::abort();
}
__attribute__((visibility("default"))) const void* ClassDll() {
  std::abort();
}
}
