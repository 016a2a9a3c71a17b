// The indicator catalogue as the printed rows see it: the title of each type and how one
// month value of a main row is written.
#include <array>
#include <cmath>

#include "frame/kvrIndicadores.h"
#include "nrw/Format.h"
#include "printing/TextoSimples.h"

namespace {

// Titles by type 1..20; type 9 has none (its rows carry band labels only).
constexpr std::array<const char*, 21> kTitulos = {
    nullptr,
    "Funcionários no Primeiro Dia do Mês",
    "Admissões no Mês",
    "Demitidos no Mês",
    "Funcionários no Ultimo dia do Mês",
    "Funcionários por Sexo",
    "Funcionários por Faixa Etária",
    "Salário Nominal - Func. Ativos",
    "Salário Médio - por Func. Ativos",
    nullptr,
    "Horas Faltas no Mês",
    "Valor das horas Faltas no Mês",
    "Funcionários em Férias (Horas)",
    "Dispêndio com Pagamento de Férias",
    "Func. em Auxílio Doença/Ac Trabalho",
    "Func. Afastados s/ Ônus para Empresa",
    "Horas Extras no Mês",
    "Valor das Horas Extras no Mês",
    "Custos e Encargos",
    "Sócios Ativos",
    "Pró-Labore",
};

// With the corrected figures type 12 counts employees on holiday; the original figures put
// the holiday money under it and wrote it as hours.
constexpr const char* kTituloFeriasCorrigido = "Funcionários em Férias";

bool EhTipoDeHoras(int tipo, bool original) {
  return tipo == 10 || (tipo == 12 && original) || tipo == 16;
}

}  // namespace

void TkvrIndicadores::DefinirTitulo(int ATipo) {
  if (ATipo < 1 || ATipo > 20 || kTitulos[ATipo] == nullptr)
    return;
  const bool original = FCriterio == kCriterioOriginal;
  GetParams().SetValues("C1", ATipo == 12 && !original ? kTituloFeriasCorrigido : kTitulos[ATipo]);
}

std::string TkvrIndicadores::ValorDoMes(int ATipo, double AValor) const {
  if (AValor == 0)
    return {};
  if (EhTipoDeHoras(ATipo, FCriterio == kCriterioOriginal))
    return nrw::FormatTime(std::llround(AValor), "00", "0");
  return nrw::FormatFloat("##0.00", AValor);
}

std::string TkvrIndicadores::ValorSimplesDoMes(int ATipo, double AValor) const {
  return TextoSimples(EhTipoDeHoras(ATipo, FCriterio == kCriterioOriginal) ? "0.##" : "0.00",
                      AValor);
}
