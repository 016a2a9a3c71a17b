// The line catalogue's entries. Each line's kind says how a figure over several months is
// made from its month values: flows are summed, stocks averaged, ratios recomputed.
#include "printing/CatalogoDeLinhas.h"

#include <array>

namespace kvrCatalogo {
namespace {

using enum TMedida;
using enum TNatureza;

constexpr std::array kLinhas = {
    // Contracts in force at the opening of the month: the last day's figure of the month before.
    TLinha{1, "Funcionários no Primeiro Dia do Mês", Contagem, Estoque},
    TLinha{2, "Admissões no Mês", Contagem, Fluxo},
    TLinha{3, "Demitidos no Mês", Contagem, Fluxo},
    // Contracts in force at the close of the month.
    TLinha{4, "Funcionários no Ultimo dia do Mês", Contagem, Estoque},
    // Breakdowns of type 4: by sex, by age band.
    TLinha{5, "Funcionários por Sexo", Contagem, Estoque},
    TLinha{6, "Funcionários por Faixa Etária", Contagem, Estoque},
    // The salaries of the month's calculations, and their average per employee paid.
    TLinha{7, "Salário Nominal - Func. Ativos", Moeda, Fluxo},
    TLinha{8, "Salário Médio - por Func. Ativos", Moeda, Razao},
    // The employees paid a salary in the month, by salary band.
    TLinha{9, nullptr, Contagem, Estoque},
    TLinha{10, "Horas Faltas no Mês", Horas, Fluxo},
    TLinha{11, "Valor das horas Faltas no Mês", Moeda, Fluxo},
    // Employees whose holidays start in the month; earlier versions put the holiday money
    // under this type and wrote it as hours.
    TLinha{12, "Funcionários em Férias", Contagem, Fluxo, "Funcionários em Férias (Horas)", Horas,
           true},
    TLinha{13, "Dispêndio com Pagamento de Férias", Moeda, Fluxo},
    // Leaves open at the close of the month.
    TLinha{14, "Func. em Auxílio Doença/Ac Trabalho", Contagem, Estoque},
    TLinha{15, "Func. Afastados s/ Ônus para Empresa", Contagem, Estoque},
    TLinha{16, "Horas Extras no Mês", Horas, Fluxo},
    TLinha{17, "Valor das Horas Extras no Mês", Moeda, Fluxo},
    TLinha{18, "Custos e Encargos", Moeda, Fluxo},
    TLinha{19, "Sócios Ativos", Contagem, Estoque},
    TLinha{20, "Pró-Labore", Moeda, Fluxo},
    TLinha{kTipoTransferenciasRecebidas, "Transferências Recebidas no Mês", Contagem, Fluxo},
    TLinha{kTipoTransferenciasCedidas, "Transferências Cedidas no Mês", Contagem, Fluxo},
};

}  // namespace

const TLinha* Linha(int ATipo) {
  for (const TLinha& linha : kLinhas) {
    if (linha.tipo == ATipo)
      return &linha;
  }
  return nullptr;
}

const char* Titulo(int ATipo, bool AOriginal) {
  const TLinha* linha = Linha(ATipo);
  if (linha == nullptr)
    return nullptr;
  return AOriginal && linha->tituloOriginal != nullptr ? linha->tituloOriginal : linha->titulo;
}

TMedida Medida(int ATipo, bool AOriginal) {
  const TLinha* linha = Linha(ATipo);
  if (linha == nullptr)
    return TMedida::Contagem;
  return AOriginal && linha->medidaOriginalPropria ? linha->medidaOriginal : linha->medida;
}

}  // namespace kvrCatalogo
