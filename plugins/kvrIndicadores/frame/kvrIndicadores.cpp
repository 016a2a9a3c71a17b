// The report class's own small operations and its registration at load time.
#include "frame/kvrIndicadores.h"

#include "frame/nrwBaseDllReg.h"
#include "nrw/Version.h"
#include "printing/Subtotal.h"

namespace {

std::unique_ptr<nrw::TnrwBaseDll> CreateReport(nrw::TnrwReport& report) {
  return std::make_unique<TkvrIndicadores>(report);
}

// Runs when the library is loaded, after the run-time start-up.
__attribute__((constructor)) void RegisterReportClass() {
  FClassDll = &TkvrIndicadores::ClassInfo;
}

}  // namespace

const nrw::TnrwBaseDllClass TkvrIndicadores::ClassInfo{"TkvrIndicadores", &CreateReport};

TkvrIndicadores::TkvrIndicadores(nrw::TnrwReport& AReport) : nrw::TnrwBaseDll(AReport) {}

TkvrIndicadores::~TkvrIndicadores() = default;

std::string TkvrIndicadores::Versao() {
  return "[versao: " + std::string(nrw::kVersion) + "]";
}

void TkvrIndicadores::DoParamChange(void*, nrw::TnpqParamItem*) {}

void TkvrIndicadores::DoParamEnter(void*, nrw::TnpqParamItem*) {}
