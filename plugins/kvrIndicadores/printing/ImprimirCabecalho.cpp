// The page heading: the report title and the long names of the period's months over their
// columns. The host calls the handler for every section it prints; section 1 (its own page
// heading band) is the one answered.
#include <algorithm>
#include <string>

#include "frame/Periodo.h"
#include "frame/kvrIndicadores.h"
#include "nrw/Locale.h"

namespace {

void LimparValoresDoCabecalho(nrw::TnpqPowerParam& params) {
  for (int i = 1; i <= 13; ++i)
    params.SetValues("R" + std::to_string(i), "");
}

}  // namespace

void TkvrIndicadores::DoCabecalhoSection(void*, int ASection) {
  if (ASection == 1)
    ImprimirCabecalho();
}

void TkvrIndicadores::ImprimirCabecalho() {
  nrw::TnpqPowerParam& params = GetParams();
  LimparValoresDoCabecalho(params);

  const nrw::TDateTime dataInicial = nrw::StrToDateDef(params.GetValues("pDataInicial"), 0);
  const nrw::TDateTime dataFinal = nrw::StrToDateDef(params.GetValues("pDataFinal"), 0);
  const int meses =
      std::min(kvrPeriodo::MesesDoPeriodo(dataInicial, dataFinal), kvrPeriodo::kMaximoDeMeses);

  params.SetValues("R1", "Indicadores Econômicos e Sociais");
  int mes = nrw::MonthOf(dataInicial);
  for (int k = 1; k <= meses; ++k) {
    params.SetValues("R" + std::to_string(k + 1), nrw::LongMonthName(mes));
    if (k == meses)
      RepPrintSection(8);
    mes = mes % 12 + 1;
  }
  RepPrintSection(9);

  LimparValoresDoCabecalho(params);
}
