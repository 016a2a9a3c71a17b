// TnrwBaseDll: the base class of report plug-ins, with its virtual operations in their slot
// order, and the class descriptor a plug-in registers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "nrw/Report.h"

namespace nrw {

class TnDMReport;  // the host's report data module; no plug-in here uses it

class TnrwBaseDll {
 public:
  explicit TnrwBaseDll(TnrwReport& report) : report_(&report) {}
  TnrwBaseDll(const TnrwBaseDll&) = delete;
  TnrwBaseDll& operator=(const TnrwBaseDll&) = delete;

  virtual std::string Versao();
  virtual void CriarListaSectionsParaZebrar();
  virtual void CriarListaSectionsTrocaCor();
  virtual void RepInterno(TnDMReport* report);
  virtual void ImprimirInterno();
  virtual void DoParamChange(void* Sender, TnpqParamItem* AParam);
  virtual void DoParamEnter(void* Sender, TnpqParamItem* AParam);
  virtual void DoParamExit(void* Sender, TnpqParamItem* AParam);
  virtual void DoZebradoBeforeSection(void* Sender, int section);
  virtual void DepoisConfigurar(TnWinControl* AParent);
  virtual void AntesConfigurar(TnWinControl* AParent);
  virtual ~TnrwBaseDll();

  TnrwReport& Report() const { return *report_; }

 protected:
  TnpqPowerParam& GetParams() const { return report_->GetParams(); }
  void RepPrintSection(int section) { report_->PrintSection(section); }
  void RepEndOfPage(bool newPage) { report_->EndOfPage(newPage); }
  // The parameter's current value as text.
  std::string RepParam(std::string_view name) const { return GetParams().GetValues(name); }
  bool EhWebOrHttp() const { return report_->IsWebOrHttp(); }

 private:
  TnrwReport* report_;
};

// What ClassDll hands out: a report class from which objects bound to a host report can be
// created.
struct TnrwBaseDllClass {
  const char* name;
  std::unique_ptr<TnrwBaseDll> (*create)(TnrwReport& report);
};

// Places `second` on the row of `first`, just right of it (`sameRow` true), `gap` pixels
// apart.
void AlinharFrame(TnFraControle& first, TnFraControle& second, bool sameRow, int gap);

}  // namespace nrw
