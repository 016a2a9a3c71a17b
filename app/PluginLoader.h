// A report plug-in loaded with dlopen, checked to be built against this host's interface
// version, and its two exports found by name.
#pragma once

#include <memory>
#include <string>

#include "nrw/BaseDll.h"

namespace nrw::app {

class PluginLibrary {
 public:
  using ImprimirFunction = void (*)(void* report);
  using ClassDllFunction = const TnrwBaseDllClass* (*)();

  // Loads the module at `path`; raises Exception with the loader's message when it cannot
  // be loaded, was built against another host interface version, or lacks an export.
  explicit PluginLibrary(const std::string& path);

  const std::string& Path() const { return path_; }
  void Imprimir(TnrwReport& report) const { imprimir_(&report); }
  // The registered report class; raises Exception when the plug-in registered none.
  const TnrwBaseDllClass& ReportClass() const;

 private:
  struct Closer {
    void operator()(void* handle) const noexcept;
  };
  std::string path_;
  std::unique_ptr<void, Closer> handle_;
  ImprimirFunction imprimir_ = nullptr;
  ClassDllFunction classDll_ = nullptr;
};

}  // namespace nrw::app
