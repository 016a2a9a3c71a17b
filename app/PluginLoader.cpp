// Loading a plug-in module. The module stays mapped until the process ends (RTLD_NODELETE):
// objects and exceptions made by its code, whose vtables live in it, may outlive the
// handle, and unmapping it under them would crash.
#include "app/PluginLoader.h"

#include <dlfcn.h>

#include <cstdint>

#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "nrw/PluginInterface.h"

namespace nrw::app {
namespace {

std::string LoaderError() {
  const char* message = dlerror();
  return message != nullptr ? message : "unknown error";
}

}  // namespace

void PluginLibrary::Closer::operator()(void* handle) const noexcept {
  dlclose(handle);
}

PluginLibrary::PluginLibrary(const std::string& path)
    : path_(path), handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
  if (!handle_)
    throw Exception(TrFormat("cannot load the plug-in {}: {}", path, LoaderError()));
  const auto find = [&](const char* name) {
    dlerror();
    void* symbol = dlsym(handle_.get(), name);
    if (symbol == nullptr)
      throw Exception(TrFormat("the plug-in {} has no export {}", path, name));
    return symbol;
  };
  // Before anything else of the module is called: other host headers would make it misread
  // every object the host hands it.
  dlerror();
  const auto* version =
      static_cast<const std::uint32_t*>(dlsym(handle_.get(), kPluginInterfaceSymbol));
  if (version == nullptr)
    throw Exception(
        TrFormat("the plug-in {} does not say which host interface it was built for "
                 "(it has no export {}); rebuild it against this nrw",
                 path, kPluginInterfaceSymbol));
  if (*version != kPluginInterfaceVersion)
    throw Exception(
        TrFormat("the plug-in {} was built for host interface version {}, and this "
                 "nrw has version {}; rebuild it against this nrw",
                 path, *version, kPluginInterfaceVersion));
  imprimir_ = reinterpret_cast<ImprimirFunction>(find("Imprimir"));
  classDll_ = reinterpret_cast<ClassDllFunction>(find("ClassDll"));
}

const TnrwBaseDllClass& PluginLibrary::ReportClass() const {
  const TnrwBaseDllClass* reportClass = classDll_();
  if (reportClass == nullptr || reportClass->create == nullptr)
    throw Exception(TrFormat("the plug-in {} registered no report class", path_));
  return *reportClass;
}

}  // namespace nrw::app
