// AnunciarConsultas: tells the host, once the texts are built, every statement the run will
// execute through ExecutarSQL, in the order the aggregation steps and the print pass
// execute them, with the same values, so that the host can start them ahead. The
// original figures' minimum-wage lookup of the salary bands depends on the rows read and is
// not announced.
#include <algorithm>
#include <vector>

#include "frame/Periodo.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"

void TkvrIndicadores::AnunciarConsultas() {
  const bool corrigido = FCriterio == kCriterioCorrigido;
  const int meses =
      std::min(kvrPeriodo::MesesDoPeriodo(ADataInicial, ADataFinal), kvrPeriodo::kMaximoDeMeses);
  std::vector<nrw::SQLAnunciado> consultas;
  const auto plain = [&](const std::string& ASQL) { consultas.push_back({ASQL, {}}); };
  const auto noMomento = [&](const std::string& ASQL, nrw::TDateTime AMomento) {
    consultas.push_back({ASQL, {nrw::Variant::FromDateTime(AMomento)}});
  };
  // A statement of each month's close (pData), from the month `ADesde` of the period on
  // (-1: the month before it).
  const auto nosFechamentos = [&](const std::string& ASQL, int ADesde) {
    for (int k = ADesde; k < meses; ++k)
      noMomento(ASQL, nrw::EndOfTheMonth(kvrPeriodo::InicioDoMes(ADataInicial, k)));
  };

  // Agregar's order; then the grouping list.
  if (corrigido) {
    nosFechamentos(FSQLFUNULT, -1);  // types 1, 4, 5 and 6
    plain(FSQLADM);
    plain(FSQLDEM);
    if (FQuebra >= 2) {
      plain(FSQLTransfRecebidas);
      plain(FSQLTransfCedidas);
    }
  } else {
    // The day headcounts at the first and the last moment of the period's first month.
    const nrw::TDateTime inicio = nrw::StartOfTheMonth(ADataInicial);
    noMomento(FSQLFUNCPRIM, inicio);
    plain(FSQLADM);
    plain(FSQLDEM);
    noMomento(FSQLFUNULT, nrw::EndOfTheMonth(inicio));
    plain(FSQLSEXO);
    plain(FSQLIdade);
  }
  plain(FSQLSalarios);
  if (corrigido)
    plain(FSQLSalarioMinimo);
  plain(FSQLFaixaSalarial);
  plain(FSQLHoraFaltas);
  plain(FSQLHoraFaltas);
  plain(FSQLFerias);
  plain(FSQLFerias);
  for (int tipo = 14; tipo <= 15; ++tipo) {
    if (corrigido)
      nosFechamentos(FSQLAfastamento, 0);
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
  if (corrigido)
    plain(FSQLMesesComFolha);
  plain(FSQLQuebra);
  nrw::AnunciarSQLs(consultas);
}
