// The pieces the statements of one run are assembled from: the grouping heads of the level,
// the unit filters, the literals of the period, and the skeleton that places a statement's
// own pieces between them. MontarSQLs builds one TPartesSQL per call and discards it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "nrw/DataHelpers.h"
#include "nrw/DateTime.h"

namespace kvrSQL {

// A run of text pieces in concatenation order, written one per line where they are listed.
using TPecas = std::initializer_list<std::string_view>;

std::string Juntar(TPecas _APecas);

// Heads that depend on the grouping level: the grouping columns come first in the select
// list, the group by and the order by. The select and group heads end in a comma that the
// statement's own columns complete.
struct TCabecalhosQuebra {
  std::string Select;
  std::string Group;
  std::string Order;
};

// Raises nrw::Exception for a level other than 1 (Empresa), 2 (Filial) or 3 (Organograma).
void ValidarNivelQuebra(int _ANivel);
// The heads of a level that ValidarNivelQuebra accepts.
TCabecalhosQuebra CabecalhosQuebra(int _ANivel);

// True when `_ATexto` holds nothing but blanks and control characters.
bool TextoVazio(std::string_view _ATexto);

// The unit filter of one column: FilterInterval is always asked (a malformed text raises
// even when the filter would not be applied); its condition is returned only when the
// filter text is not empty.
std::string FiltroUnidade(const std::string& _AColuna, const std::string& _ATexto,
                          nrw::TnpqTypeInclusionEx _ATipo);

// The date literal (calendar date only) and the plain literal (the value as a date-time,
// time of day kept) of a date-time, in the default connection's syntax.
std::string LiteralData(nrw::TDateTime _AData);
std::string LiteralDataHora(nrw::TDateTime _AData);

struct TPartesSQL {
  TCabecalhosQuebra Cabecalhos;
  // The unit filters that apply, joined in the order company, establishment, unit.
  std::string Filtros;
  // Both dates are set, so every statement carries its period restriction.
  bool ComPeriodo = false;
  // Date literal of the initial date (empty without a period); date literal and plain
  // literal of the final date.
  std::string DataInicial;
  std::string DataFinal;
  std::string DataHoraFinal;

  // Select head; own columns and body; unit filters; period restriction (only with a
  // period); group head and own grouping columns; order head.
  std::string Montar(TPecas _AColunasECorpo, TPecas _ARestricaoPeriodo, TPecas _AAgrupamento) const;
  // The same, ending with `_AOrdem` in place of the order head.
  std::string MontarComOrdem(TPecas _AColunasECorpo, TPecas _ARestricaoPeriodo,
                             TPecas _AAgrupamento, std::string_view _AOrdem) const;
};

}  // namespace kvrSQL
