// AnunciarConsultas: tells the host, once the texts are built, every statement the run will
// execute through ExecutarSQL, in the order the aggregation steps and the print pass
// execute them, with the same values, so that the host can start them ahead. The
// original figures' minimum-wage lookup of the salary bands depends on the rows read and is
// not announced. Each statement says how heavy it is beside the others, so that the host
// starts the heaviest first: the costs, then the other statements over the calculation
// events and the holidays, then those that search each contract's location, and last the
// lookups.
#include <algorithm>
#include <vector>

#include "frame/Periodo.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"

void TkvrIndicadores::AnunciarConsultas() {
  const bool corrigido = FCriterio == kCriterioCorrigido;
  const int meses =
      std::min(kvrPeriodo::MesesDoPeriodo(ADataInicial, ADataFinal), kvrPeriodo::kMaximoDeMeses);
  enum Peso { Consulta = 0, PorContrato = 1, Eventos = 2, Custos = 3 };
  std::vector<nrw::SQLAnunciado> consultas;
  const auto plain = [&](const std::string& ASQL, Peso APeso) {
    consultas.push_back({ASQL, {}, APeso});
  };
  // Each of its texts (see Execucoes), in month order.
  const auto textos = [&](const std::string& ASQL, const std::vector<std::string>& AMeses,
                          Peso APeso) {
    for (const std::string& texto : Execucoes(ASQL, AMeses))
      plain(texto, APeso);
  };
  const auto noMomento = [&](const std::string& ASQL, nrw::TDateTime AMomento) {
    consultas.push_back({ASQL, {nrw::Variant::FromDateTime(AMomento)}, PorContrato});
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
    plain(FSQLADM, PorContrato);
    plain(FSQLDEM, PorContrato);
    if (FQuebra >= 2) {
      plain(FSQLTransfRecebidas, PorContrato);
      plain(FSQLTransfCedidas, PorContrato);
    }
  } else {
    // The day headcounts at the first and the last moment of the period's first month.
    const nrw::TDateTime inicio = nrw::StartOfTheMonth(ADataInicial);
    noMomento(FSQLFUNCPRIM, inicio);
    plain(FSQLADM, PorContrato);
    plain(FSQLDEM, PorContrato);
    noMomento(FSQLFUNULT, nrw::EndOfTheMonth(inicio));
    plain(FSQLSEXO, Eventos);
    plain(FSQLIdade, Eventos);
  }
  textos(FSQLSalarios, FSQLSalariosMeses, Eventos);
  if (corrigido)
    plain(FSQLSalarioMinimo, Consulta);
  textos(FSQLFaixaSalarial, FSQLFaixaSalarialMeses, Eventos);
  // Types 10 and 11.
  for (int tipo = 10; tipo <= 11; ++tipo)
    textos(FSQLHoraFaltas, FSQLHoraFaltasMeses, Eventos);
  // Types 12 and 13.
  plain(FSQLFerias, Eventos);
  plain(FSQLFerias, Eventos);
  for (int tipo = 14; tipo <= 15; ++tipo) {
    if (corrigido)
      nosFechamentos(FSQLAfastamento, 0);
    else
      plain(FSQLAfastamento, PorContrato);
  }
  // Types 16 and 17.
  for (int tipo = 16; tipo <= 17; ++tipo)
    textos(FSQLHoraExtras, FSQLHoraExtrasMeses, Eventos);
  textos(FSQLEventoCustos, FSQLEventoCustosMeses, Custos);
  textos(FSQLSocios, FSQLSociosMeses, Eventos);
  if (corrigido)
    plain(FSQLMesesComFolha, Consulta);
  plain(FSQLQuebra, Consulta);
  nrw::AnunciarSQLs(consultas);
}
