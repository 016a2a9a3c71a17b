// The pieces the statements of one run are assembled from: the grouping heads of the level,
// the unit filters, the literals of the period, and the skeleton that places a statement's
// own text between them. MontarSQLs builds one TPartesSQL per call and discards it.
//
// A statement's own text is written as a raw string literal laid out as SQL reads: every line
// break, with the indentation after it, stands for one blank, and `{Name}` stands for a piece
// of the run (a literal of the period or a shared block). So
//   R"(
//       f.DataAdm, Count(*) Valor
//       from Funcionario f)"
// is the text " f.DataAdm, Count(*) Valor from Funcionario f".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "nrw/DataHelpers.h"
#include "nrw/DateTime.h"

namespace kvrSQL {

// `{Name}` and the text it stands for.
using TValoresSQL = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The text of `AModelo` laid out as above, with each `{Name}` replaced by its value. A name
// without a value raises nrw::Exception.
std::string Sql(std::string_view AModelo, TValoresSQL AValores = {});

// Heads that depend on the grouping level: the grouping columns come first in the select
// list, the group by and the order by. The select and group heads end in a comma that the
// statement's own columns complete.
struct TCabecalhosQuebra {
  std::string Select;
  std::string Group;
  std::string Order;
};

// Raises nrw::Exception for a level other than 1 (Empresa), 2 (Filial) or 3 (Organograma).
void ValidarNivelQuebra(int ANivel);
// The heads of a level that ValidarNivelQuebra accepts.
TCabecalhosQuebra CabecalhosQuebra(int ANivel);

// True when `ATexto` holds nothing but blanks and control characters.
bool TextoVazio(std::string_view ATexto);

// The unit filter of one column: FilterInterval is always asked (a malformed text raises
// even when the filter would not be applied); its condition is returned only when the
// filter text is not empty.
std::string FiltroUnidade(const std::string& AColuna, const std::string& ATexto,
                          nrw::TnpqTypeInclusionEx ATipo);

// The date literal (calendar date only) and the plain literal (the value as a date-time,
// time of day kept) of a date-time, in the default connection's syntax.
std::string LiteralData(nrw::TDateTime AData);
std::string LiteralDataHora(nrw::TDateTime AData);

// The parts of one indicator statement that are its own.
struct TTextoIndicador {
  std::string ColunasECorpo{};
  // Appended after the unit filters when the run has a period, or always when
  // PeriodoSempre is set.
  std::string RestricaoPeriodo{};
  std::string Agrupamento{};
  bool PeriodoSempre = false;
  // Empty: the level's order head.
  std::string Ordem{};
};

struct TPartesSQL {
  // The grouping level, 1 to 3.
  int Quebra = 1;
  TCabecalhosQuebra Cabecalhos;
  // The unit filters that apply, joined in the order company, establishment, unit.
  std::string Filtros;
  // Both dates are set, so every statement carries its period restriction.
  bool ComPeriodo = false;
  // The figures of earlier versions (criterion 2) instead of the corrected ones.
  bool Original = false;
  // Date literal of the initial date (empty without a period); date literal and plain
  // literal of the final date.
  std::string DataInicial;
  std::string DataFinal;
  std::string DataHoraFinal;

  // Sql() with the period's literals {DataInicial}, {DataFinal} and {DataHoraFinal}.
  std::string Texto(std::string_view AModelo) const;

  // Select head; own columns and body; unit filters; period restriction; group head and own
  // grouping columns; order head.
  std::string Montar(const TTextoIndicador& ATexto) const;
};

}  // namespace kvrSQL
