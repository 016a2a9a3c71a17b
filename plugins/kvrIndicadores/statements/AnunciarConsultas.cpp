// AnunciarConsultas: tells the host, once the texts are built, every statement the run will
// execute through ExecutarSQL, in the order the aggregation steps and the print pass
// execute them, so that the host can start them ahead. The minimum-wage lookup of the
// salary bands depends on the rows read and is not announced.
#include <vector>

#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"

void TkvrIndicadores::AnunciarConsultas() {
  const nrw::Variant primeiroDia = nrw::Variant::FromDateTime(nrw::StartOfTheMonth(ADataInicial));
  const nrw::Variant ultimoDia = nrw::Variant::FromDateTime(nrw::EndOfTheMonth(ADataInicial));
  // Agregar's order: types 1 to 4, 5, 6, 7, 9, 10 to 17, 18, 20; then the grouping list.
  const std::vector<nrw::SQLAnunciado> consultas = {
      {FSQLFUNCPRIM, {primeiroDia}},
      {FSQLADM, {}},
      {FSQLDEM, {}},
      {FSQLFUNULT, {ultimoDia}},
      {FSQLSEXO, {}},
      {FSQLIdade, {}},
      {FSQLSalarios, {}},
      {FSQLFaixaSalarial, {}},
      {FSQLHoraFaltas, {}},
      {FSQLHoraFaltas, {}},
      {FSQLFerias, {}},
      {FSQLFerias, {}},
      {FSQLAfastamento, {}},
      {FSQLAfastamento, {}},
      {FSQLHoraExtras, {}},
      {FSQLHoraExtras, {}},
      {FSQLEventoCustos, {}},
      {FSQLSocios, {}},
      {FSQLQuebra, {}},
  };
  nrw::AnunciarSQLs(consultas);
}
