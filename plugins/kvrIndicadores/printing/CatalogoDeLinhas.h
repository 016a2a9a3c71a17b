// The catalogue of the report's lines, one entry per indicator type (Tipo): its title, what
// its month values measure and what kind of figure it is, under each criterion where the
// two differ. The titles, the printed and plain month values, the nrwMedida of each line
// and the line's rule over several months all read it, so a line is declared here once.
#pragma once

namespace kvrCatalogo {

// The two lines of moves between groups of the grouping level (levels 2 and 3), printed
// right after "Demitidos no Mês".
inline constexpr int kTipoTransferenciasRecebidas = 21;
inline constexpr int kTipoTransferenciasCedidas = 22;

// What a month value counts: people or entries, money, or hours.
enum class TMedida { Contagem, Moeda, Horas };

// What a month's figure is, which says how the figures of several months make one: a flow
// happens during the month (months add up), a stock holds at one moment of it (months
// average), a ratio divides two figures of the month (recomputed from their totals, never
// added). A breakdown's own lines are of its kind.
enum class TNatureza { Fluxo, Estoque, Razao };

struct TLinha {
  int tipo = 0;
  // nullptr: the line has no row of its own (type 9 prints its bands only).
  const char* titulo = nullptr;
  TMedida medida = TMedida::Contagem;
  TNatureza natureza = TNatureza::Fluxo;
  // The figures of earlier versions (criterion 2) where they differ.
  const char* tituloOriginal = nullptr;  // nullptr: the same title
  TMedida medidaOriginal = TMedida::Contagem;
  bool medidaOriginalPropria = false;
};

// The entry of a type, or nullptr for a type the report does not have.
const TLinha* Linha(int ATipo);

// The title under the criterion (`AOriginal`: the figures of earlier versions); nullptr
// where the type has none.
const char* Titulo(int ATipo, bool AOriginal);
TMedida Medida(int ATipo, bool AOriginal);

}  // namespace kvrCatalogo
