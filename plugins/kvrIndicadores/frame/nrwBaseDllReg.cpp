// Imprimir and ClassDll. Imprimir checks the address against the host's registry of live
// report objects (never dereferencing an unknown address), creates the registered report
// class for it, runs it and destroys it on every path.
#include "frame/nrwBaseDllReg.h"

#include <fmt/format.h>

#include <memory>

#include "nrw/Exception.h"

const nrw::TnrwBaseDllClass* FClassDll = nullptr;

namespace {

std::string HexAddress(const void* address) {
  return fmt::format("{:08X}", reinterpret_cast<uintptr_t>(address));
}

}  // namespace

void Imprimir(void* AReport) {
  nrw::TnrwReport* report = nrw::TnrwReport::FromAddress(AReport);
  if (report == nullptr) {
    throw nrw::Exception("Erro: Endereço: " + HexAddress(AReport) + " nao é de relatório.");
  }
  if (FClassDll == nullptr)
    throw nrw::Exception("FClassDll está nil.");
  const std::unique_ptr<nrw::TnrwBaseDll> dll = FClassDll->create(*report);
  dll->ImprimirInterno();
}

const nrw::TnrwBaseDllClass* ClassDll() {
  return FClassDll;
}
