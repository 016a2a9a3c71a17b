// Placeholder until the run driver and printers land; removed by them.
#include "nrw/Exception.h"
#include "plugin/kvrIndicadores.h"

namespace {
// Each TkvrIndicadores method here throws nrw::Exception through NotBuilt, which puts the method's
// name in the text: ImprimirSexo fails with "ImprimirSexo: not built yet".
[[noreturn]] void NotBuilt(const char* what) {
  throw nrw::Exception(std::string(what) + ": not built yet");
}
}  // namespace

void TkvrIndicadores::ImprimirInterno() {
  NotBuilt("ImprimirInterno");
}
void TkvrIndicadores::DefinirTitulo(int) {
  NotBuilt("DefinirTitulo");
}
std::string TkvrIndicadores::ValorDoMes(int, double) const {
  // A non-void function can end here without a return because NotBuilt is [[noreturn]]; dropping
  // that attribute would let control appear to run off the end.
  NotBuilt("ValorDoMes");
}
void TkvrIndicadores::DoCabecalhoSection(void*, int) {
  NotBuilt("DoCabecalhoSection");
}
void TkvrIndicadores::ImprimirCabecalho() {
  NotBuilt("ImprimirCabecalho");
}
void TkvrIndicadores::ImprimirSexo() {
  NotBuilt("ImprimirSexo");
}
void TkvrIndicadores::ImprimirFaixaEtaria() {
  NotBuilt("ImprimirFaixaEtaria");
}
void TkvrIndicadores::ImprimirFaixaSalarial() {
  NotBuilt("ImprimirFaixaSalarial");
}
void TkvrIndicadores::ImprimirCustos() {
  NotBuilt("ImprimirCustos");
}
