// AnunciarConsultas: tells the host, once the texts are built, every statement the run will
// execute through ExecutarSQL, in the order the aggregation steps and the print pass
// execute them, with the same values, so that the host can start them ahead. The
// minimum-wage lookup of the salary bands depends on the rows read and is not announced.
#include <vector>

#include "frame/Periodo.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"

void TkvrIndicadores::AnunciarConsultas() {
  const bool corrigido = FCriterio == kCriterioCorrigido;
  std::vector<nrw::SQLAnunciado> consultas;
  const auto plain = [&](const std::string& ASQL) { consultas.push_back({ASQL, {}}); };
  // A statement of a moment (pData): with the corrected figures once per month of the
  // period, otherwise once, for the period's first month (ProcessarIndicador).
  const auto doMomento = [&](const std::string& ASQL, bool AFimDoMes) {
    const auto momento = [&](nrw::TDateTime inicio) {
      return nrw::Variant::FromDateTime(AFimDoMes ? nrw::EndOfTheMonth(inicio) : inicio);
    };
    if (!corrigido) {
      consultas.push_back({ASQL, {momento(nrw::StartOfTheMonth(ADataInicial))}});
      return;
    }
    const int meses = kvrPeriodo::MesesDoPeriodo(ADataInicial, ADataFinal);
    for (int k = 0; k < meses && k < kvrPeriodo::kMaximoDeMeses; ++k)
      consultas.push_back({ASQL, {momento(kvrPeriodo::InicioDoMes(ADataInicial, k))}});
  };

  // Agregar's order: types 1 to 4, 5, 6, 7, 9, 10 to 17, 18, 20; then the grouping list.
  doMomento(FSQLFUNCPRIM, false);
  plain(FSQLADM);
  plain(FSQLDEM);
  doMomento(FSQLFUNULT, true);
  plain(FSQLSEXO);
  plain(FSQLIdade);
  plain(FSQLSalarios);
  plain(FSQLFaixaSalarial);
  plain(FSQLHoraFaltas);
  plain(FSQLHoraFaltas);
  plain(FSQLFerias);
  plain(FSQLFerias);
  for (int tipo = 14; tipo <= 15; ++tipo) {
    if (corrigido)
      doMomento(FSQLAfastamento, true);
    else
      plain(FSQLAfastamento);
  }
  plain(FSQLHoraExtras);
  plain(FSQLHoraExtras);
  if (corrigido && !FSQLEventoCustosMeses.empty()) {
    for (const std::string& mes : FSQLEventoCustosMeses)
      plain(mes);
  } else {
    plain(FSQLEventoCustos);
  }
  plain(FSQLSocios);
  plain(FSQLQuebra);
  nrw::AnunciarSQLs(consultas);
}
