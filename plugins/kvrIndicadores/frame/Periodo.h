// The months of a run, one rule for the form's check, the page heading and the month
// columns: the calendar months from the initial date's month to the final date's, both
// included, whatever the days of the two dates.
#pragma once

#include "nrw/DateTime.h"
#include "nrw/Report.h"

namespace kvrPeriodo {

// The report has one column per month of the period.
inline constexpr int kMaximoDeMeses = 12;

// The number of calendar months from the month of `AInicial` to that of `AFinal`; 0 or
// less when the final month comes before the initial one.
int MesesDoPeriodo(nrw::TDateTime AInicial, nrw::TDateTime AFinal);

// The first moment of month `AIndice` of the period (0 for the initial date's month).
nrw::TDateTime InicioDoMes(nrw::TDateTime AInicial, int AIndice);

// Refuses, with EnParam bound to 'pDataFinal' of `AParams`, a final date before the initial
// one and a period of more months than the report has columns.
void VerificarPeriodo(nrw::TnpqPowerParam& AParams, nrw::TDateTime AInicial, nrw::TDateTime AFinal);

}  // namespace kvrPeriodo
