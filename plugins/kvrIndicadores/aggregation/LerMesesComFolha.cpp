// LerMesesComFolha: the corrected figures' months with a payroll calculated, by company, from
// FSQLMesesComFolha; a stock's period figure averages those months only.
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"

void TkvrIndicadores::LerMesesComFolha() {
  FMesesComFolha.clear();
  if (FSQLMesesComFolha.empty())
    return;
  nrw::TnQueryPtr resultado = nrw::ExecutarSQL(FSQLMesesComFolha, true, true);
  if (resultado->Eof())
    return;
  const int ixEmpresa = resultado->FieldIndex("CodigoEmpresa");
  const int ixCompet = resultado->FieldIndex("Compet");
  for (; !resultado->Eof(); resultado->Next()) {
    const int mes = nrw::MonthOf(resultado->AsDateTime(ixCompet));
    FMesesComFolha[static_cast<int>(resultado->AsInteger(ixEmpresa))]
                  [static_cast<size_t>(mes - 1)] = true;
  }
}
