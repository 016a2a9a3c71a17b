// The base report class's own operations: all do nothing unless a plug-in overrides them.
#include "nrw/BaseDll.h"

namespace nrw {

// An empty string is the answer of a report class that does not override this.
std::string TnrwBaseDll::Versao() {
  return {};
}
void TnrwBaseDll::CriarListaSectionsParaZebrar() {}
void TnrwBaseDll::CriarListaSectionsTrocaCor() {}
void TnrwBaseDll::RepInterno(TnDMReport*) {}
void TnrwBaseDll::ImprimirInterno() {}
void TnrwBaseDll::DoParamChange(void*, TnpqParamItem*) {}
void TnrwBaseDll::DoParamEnter(void*, TnpqParamItem*) {}
void TnrwBaseDll::DoParamExit(void*, TnpqParamItem*) {}
void TnrwBaseDll::DoZebradoBeforeSection(void*, int) {}
void TnrwBaseDll::DepoisConfigurar(TnWinControl*) {}
void TnrwBaseDll::AntesConfigurar(TnWinControl*) {}
TnrwBaseDll::~TnrwBaseDll() = default;

// Moves only second; first stays put. In a row, gap runs from first's right edge: left 10, width
// 100 and gap 5 put second at 115. In a column it runs from top to top, so top 20 and gap 24 give
// 44.
void AlinharFrame(TnFraControle& first, TnFraControle& second, bool sameRow, int gap) {
  if (sameRow) {
    second.SetTop(first.Top());
    second.SetLeft(first.Left() + first.Width() + gap);
  } else {
    second.SetLeft(first.Left());
    second.SetTop(first.Top() + gap);
  }
}

}  // namespace nrw
