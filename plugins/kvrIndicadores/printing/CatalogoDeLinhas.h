// The catalogue of the report's lines, one entry per indicator type (Tipo): its title, what
// its month values measure and what kind of figure it is, under each criterion where the
// two differ. The titles, the printed and plain month values, the nrwMedida of each line
// and the line's rule over several months all read it, so a line is declared here once.
//
// The rule of the period (the figure of all the period's months together) follows the kind:
// a flow is the sum of its months; a stock the average of the months in which the group's
// company has a payroll calculated; a ratio is recomputed from the period figures of its
// parts, never summed nor averaged. FiguraDoPeriodo applies the rule, RegraDoPeriodo writes
// it down for a spreadsheet formula; both read only this catalogue.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace kvrCatalogo {

// The two lines of moves between groups of the grouping level (levels 2 and 3), printed
// right after "Demitidos no Mês".
inline constexpr int kTipoTransferenciasRecebidas = 21;
inline constexpr int kTipoTransferenciasCedidas = 22;
// The turnover of the month, printed right after "Funcionários no Ultimo dia do Mês".
inline constexpr int kTipoRotatividade = 23;
// Figures the report keeps for its ratios and subtotals but prints no line of: the salaried
// headcount of the salaries statement (the average salary's divisor), and at level 3 the
// transfers between establishments among the transfers between units (an establishment's
// subtotal shows these, as level 2 does).
inline constexpr int kParteFuncionariosComSalario = 31;
inline constexpr int kParteRecebidasDeOutraFilial = 32;
inline constexpr int kParteCedidasAOutraFilial = 33;

// What a month value counts: people or entries, money, hours, or a rate in percent.
enum class TMedida { Contagem, Moeda, Horas, Taxa };

// What a month's figure is, which says how the figures of several months make one: a flow
// happens during the month (months add up), a stock holds at one moment of it (months
// average), a ratio divides two figures of the month (recomputed from their totals, never
// added). A breakdown's own lines are of its kind.
enum class TNatureza { Fluxo, Estoque, Razao };

// A ratio: the sum of the figures of the types in `numerador` over the sum of those in
// `denominador`, times `fator` (types 0 stand for nothing).
struct TRazao {
  std::array<int, 2> numerador{};
  std::array<int, 2> denominador{};
  double fator = 1;
};

struct TLinha {
  int tipo = 0;
  // nullptr: the line has no row of its own (type 9 prints its bands only, a part none).
  const char* titulo = nullptr;
  TMedida medida = TMedida::Contagem;
  TNatureza natureza = TNatureza::Fluxo;
  // The figures of earlier versions (criterion 2) where they differ.
  const char* tituloOriginal = nullptr;  // nullptr: the same title
  TMedida medidaOriginal = TMedida::Contagem;
  bool medidaOriginalPropria = false;
  TRazao razao{};      // ratios only
  bool parte = false;  // kept for ratios and subtotals, never printed
};

// The entry of a type, or nullptr for a type the report does not have.
const TLinha* Linha(int ATipo);

// The title under the criterion (`AOriginal`: the figures of earlier versions); nullptr
// where the type has none.
const char* Titulo(int ATipo, bool AOriginal);
TMedida Medida(int ATipo, bool AOriginal);

// Month figures of one line, one per column of the period (the first month first).
using TFiguras = std::array<double, 12>;
// The month figures of a line of the same group by its type; nullptr where the group has
// no such line (its figures count as 0).
using TPartes = std::function<const TFiguras*(int ATipo)>;

// The months of the period as the rule of the period sees them.
struct TPeriodo {
  int meses = 0;  // columns of the period, 1 to 12
  // Column k: the group's company (any of them, for a group of several companies) has a
  // payroll calculated in that month.
  std::array<bool, 12> comFolha{};
};

// A ratio line's figure in column `AColuna` from its parts' figures that month; nothing
// where its denominator is zero.
std::optional<double> RazaoDoMes(const TLinha& ALinha, const TPartes& APartes, int AColuna);

// The figure of the whole period of a line with the month figures `AMeses`; nothing where
// a stock has no month with payroll or a ratio's denominator is zero.
std::optional<double> FiguraDoPeriodo(const TLinha& ALinha, const TFiguras& AMeses,
                                      const TPeriodo& APeriodo, const TPartes& APartes);

// The same rule written for a spreadsheet that holds the month cells and the period cells
// of the group's lines: "soma" (the sum of the month cells); "media:1,2,5" (the average of
// the month cells of those columns, counted from 1; "media:" when none); "razao:t2+t3/t1+t4*100"
// (the period cells of the group's lines of those types, summed, over the others, times
// the factor; a part that prints no line is written as its period figure, a plain number).
std::string RegraDoPeriodo(const TLinha& ALinha, const TPeriodo& APeriodo, const TPartes& APartes);

}  // namespace kvrCatalogo
