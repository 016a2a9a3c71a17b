// The page heading: the report title and the long names of the period's months over their
// columns; with the corrected figures "Total" over the period column, and "Período" under
// it on a line of its own (section 12). The host calls the handler for every section it
// prints; section 1 (its own page heading band) is the one answered.
#include <algorithm>
#include <string>

#include "frame/Periodo.h"
#include "frame/kvrIndicadores.h"
#include "nrw/Locale.h"

namespace {

// R14: the heading of the corrected figures' period column.
void LimparValoresDoCabecalho(nrw::TnpqPowerParam& params, bool comTotal) {
  for (int i = 1; i <= (comTotal ? 14 : 13); ++i)
    params.SetValues("R" + std::to_string(i), "");
}

}  // namespace

void TkvrIndicadores::DoCabecalhoSection(void*, int ASection) {
  if (ASection == 1)
    ImprimirCabecalho();
}

void TkvrIndicadores::ImprimirCabecalho() {
  nrw::TnpqPowerParam& params = GetParams();
  const bool comTotal = FCriterio == kCriterioCorrigido;
  LimparValoresDoCabecalho(params, comTotal);

  const nrw::TDateTime dataInicial = nrw::StrToDateDef(params.GetValues("pDataInicial"), 0);
  const nrw::TDateTime dataFinal = nrw::StrToDateDef(params.GetValues("pDataFinal"), 0);
  const int meses =
      std::min(kvrPeriodo::MesesDoPeriodo(dataInicial, dataFinal), kvrPeriodo::kMaximoDeMeses);

  params.SetValues("R1", "Indicadores Econômicos e Sociais");
  if (comTotal && meses > 0)
    params.SetValues("R14", "Total");
  int mes = nrw::MonthOf(dataInicial);
  for (int k = 1; k <= meses; ++k) {
    params.SetValues("R" + std::to_string(k + 1), nrw::LongMonthName(mes));
    if (k == meses)
      RepPrintSection(8);
    mes = mes % 12 + 1;
  }
  if (comTotal && meses > 0) {
    LimparValoresDoCabecalho(params, true);
    params.SetValues("R14", "Período");
    RepPrintSection(12);
  }
  ImprimirRegua();

  LimparValoresDoCabecalho(params, comTotal);
}
