// Counting and walking the calendar months of a run's period.
#include "frame/Periodo.h"

#include "nrw/Exception.h"

namespace kvrPeriodo {

int MesesDoPeriodo(nrw::TDateTime _AInicial, nrw::TDateTime _AFinal) {
  const nrw::DateParts inicial = nrw::DecodeDateTime(_AInicial);
  const nrw::DateParts final = nrw::DecodeDateTime(_AFinal);
  return (final.year * 12 + final.month) - (inicial.year * 12 + inicial.month) + 1;
}

nrw::TDateTime InicioDoMes(nrw::TDateTime _AInicial, int _AIndice) {
  return nrw::IncMonth(nrw::StartOfTheMonth(_AInicial), _AIndice);
}

void VerificarPeriodo(nrw::TnpqPowerParam& _AParams, nrw::TDateTime _AInicial,
                      nrw::TDateTime _AFinal) {
  if (_AFinal < _AInicial) {
    throw nrw::EnParam(_AParams.Param("pDataFinal"),
                       "A Competência Final não pode ser anterior à Competência Inicial!");
  }
  if (MesesDoPeriodo(_AInicial, _AFinal) > kMaximoDeMeses) {
    throw nrw::EnParam(_AParams.Param("pDataFinal"),
                       "As Competências Inicial e Final devem estar compreendidas entre 12 meses!");
  }
}

}  // namespace kvrPeriodo
