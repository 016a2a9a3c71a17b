// Placeholder until the parameter form code lands; removed by it.
#include "nrw/Exception.h"
#include "plugin/kvrIndicadores.h"

namespace {
[[noreturn]] void NotBuilt(const char* what) {
  throw nrw::Exception(std::string(what) + ": not built yet");
}
}  // namespace

void TkvrIndicadores::DoParamExit(void*, nrw::TnpqParamItem*) {
  NotBuilt("DoParamExit");
}
void TkvrIndicadores::DepoisConfigurar(nrw::TnWinControl* p) {
  TnrwBaseDll::DepoisConfigurar(p);
}
void TkvrIndicadores::ConfigurarFaixa(const std::string&, const std::string&, const std::string&) {
  NotBuilt("ConfigurarFaixa");
}
