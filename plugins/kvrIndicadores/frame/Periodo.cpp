// Counting and walking the calendar months of a run's period.
#include "frame/Periodo.h"

#include "nrw/Exception.h"

namespace kvrPeriodo {

int MesesDoPeriodo(nrw::TDateTime AInicial, nrw::TDateTime AFinal) {
  const nrw::DateParts inicial = nrw::DecodeDateTime(AInicial);
  const nrw::DateParts final = nrw::DecodeDateTime(AFinal);
  // Both dates go onto one scale of months, so a change of year needs no special case: November
  // 2023 to February 2024 gives 24290 - 24287 + 1 = 4.
  return (final.year * 12 + final.month) - (inicial.year * 12 + inicial.month) + 1;
}

nrw::TDateTime InicioDoMes(nrw::TDateTime AInicial, int AIndice) {
  // Stepping from the first of the month keeps the day out of it: January 31 with index 1 gives
  // February 1.
  return nrw::IncMonth(nrw::StartOfTheMonth(AInicial), AIndice);
}

void VerificarPeriodo(nrw::TnpqPowerParam& AParams, nrw::TDateTime AInicial,
                      nrw::TDateTime AFinal) {
  // Needed beside the count below, which gives 1 for two dates reversed within the same month.
  if (AFinal < AInicial) {
    throw nrw::EnParam(AParams.Param("pDataFinal"),
                       "A Competência Final não pode ser anterior à Competência Inicial!");
  }
  if (MesesDoPeriodo(AInicial, AFinal) > kMaximoDeMeses) {
    throw nrw::EnParam(AParams.Param("pDataFinal"),
                       "As Competências Inicial e Final devem estar compreendidas entre 12 meses!");
  }
}

}  // namespace kvrPeriodo
