// Placeholder until the aggregation steps land; removed by them.
#include "nrw/Exception.h"
#include "plugin/kvrIndicadores.h"

namespace {
// Every TkvrIndicadores method defined here does nothing but throw an nrw::Exception carrying its
// own name, for instance "ProcessarSexo: not built yet". Because NotBuilt is [[noreturn]],
// ProximoMudouQuebra can be declared bool and still have no return statement. A method defined
// elsewhere must lose its body here, since two definitions do not link.
[[noreturn]] void NotBuilt(const char* what) {
  throw nrw::Exception(std::string(what) + ": not built yet");
}
}  // namespace

void TkvrIndicadores::CriarTabela(std::unique_ptr<nrw::TnClientDataSet>&, const std::string&, int) {
  NotBuilt("CriarTabela");
}
bool TkvrIndicadores::ProximoMudouQuebra(nrw::TnClientDataSet&) {
  NotBuilt("ProximoMudouQuebra");
}
void TkvrIndicadores::ProcessarIndicador(int) {
  NotBuilt("ProcessarIndicador");
}
void TkvrIndicadores::AcumularIndicador(nrw::TnClientDataSet&, const nrw::TnQuery&, int, int,
                                        double) {
  NotBuilt("AcumularIndicador");
}
void TkvrIndicadores::ProcessarSexo(int) {
  NotBuilt("ProcessarSexo");
}
void TkvrIndicadores::ProcessarFaixas(std::unique_ptr<nrw::TnClientDataSet>&, int) {
  NotBuilt("ProcessarFaixas");
}
void TkvrIndicadores::ProcessarCustos(const std::string&, int) {
  NotBuilt("ProcessarCustos");
}
