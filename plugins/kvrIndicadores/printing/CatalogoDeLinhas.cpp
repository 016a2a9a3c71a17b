// The line catalogue's entries and the rule of the period. Each line's kind says how a figure
// over several months is made from its month values: flows are summed, stocks averaged over
// the months with payroll, ratios recomputed from their parts.
#include "printing/CatalogoDeLinhas.h"

#include <array>

#include "printing/TextoSimples.h"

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
    // The salaries of the month's calculations, and their average per salaried employee: the
    // salaries over the salaried headcount, of the month or of the whole period.
    TLinha{7, "Salário Nominal - Func. Ativos", Moeda, Fluxo},
    TLinha{.tipo = 8,
           .titulo = "Salário Médio - por Func. Ativos",
           .medida = Moeda,
           .natureza = Razao,
           .razao = {{7}, {kParteFuncionariosComSalario}}},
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
    // The partners paid a pro-labore in the month, and what they were paid.
    TLinha{19, "Sócios Ativos", Contagem, Estoque},
    TLinha{20, "Pró-Labore", Moeda, Fluxo},
    TLinha{kTipoTransferenciasRecebidas, "Transferências Recebidas no Mês", Contagem, Fluxo},
    TLinha{kTipoTransferenciasCedidas, "Transferências Cedidas no Mês", Contagem, Fluxo},
    // ((admissions + dismissals) / 2) / ((first day + last day) / 2) x 100, that is
    // (admissions + dismissals) / (first day + last day) x 100; the transfers of levels 2 and
    // 3 are no turnover.
    TLinha{.tipo = kTipoRotatividade,
           .titulo = "Taxa de Rotatividade (%)",
           .medida = Taxa,
           .natureza = Razao,
           .razao = {{2, 3}, {1, 4}, 100}},
    // The salaried headcount: a flow, as the salaries it divides (person-months).
    TLinha{.tipo = kParteFuncionariosComSalario, .natureza = Fluxo, .parte = true},
    TLinha{.tipo = kParteRecebidasDeOutraFilial, .natureza = Fluxo, .parte = true},
    TLinha{.tipo = kParteCedidasAOutraFilial, .natureza = Fluxo, .parte = true},
};

constexpr size_t kNenhuma = 0;

// The figures of the part of type `tipo` in one month column (`coluna` >= 0) or over the
// period (`coluna` < 0), 0 where the group has no such line.
double FiguraDaParte(int tipo, const TPeriodo& periodo, const TPartes& partes, int coluna) {
  const TFiguras* figuras = partes(tipo);
  if (figuras == nullptr)
    return 0;
  if (coluna >= 0)
    return (*figuras)[static_cast<size_t>(coluna)];
  const TLinha* linha = Linha(tipo);
  if (linha == nullptr)
    return 0;
  return FiguraDoPeriodo(*linha, *figuras, periodo, partes).value_or(0);
}

std::optional<double> Quociente(const TRazao& razao, const TPeriodo& periodo, const TPartes& partes,
                                int coluna) {
  double numerador = 0, denominador = 0;
  for (const int tipo : razao.numerador) {
    if (tipo != kNenhuma)
      numerador += FiguraDaParte(tipo, periodo, partes, coluna);
  }
  for (const int tipo : razao.denominador) {
    if (tipo != kNenhuma)
      denominador += FiguraDaParte(tipo, periodo, partes, coluna);
  }
  if (denominador == 0)
    return std::nullopt;
  return numerador / denominador * razao.fator;
}

// "t2+t3": the types of printed lines as references, the others as their period figures.
std::string Termos(const std::array<int, 2>& tipos, const TPeriodo& periodo,
                   const TPartes& partes) {
  std::string termos;
  for (const int tipo : tipos) {
    if (tipo == kNenhuma)
      continue;
    if (!termos.empty())
      termos += '+';
    const TLinha* linha = Linha(tipo);
    if (linha != nullptr && !linha->parte) {
      termos += "t" + std::to_string(tipo);
    } else {
      const std::string valor = TextoSimples("0.##", FiguraDaParte(tipo, periodo, partes, -1));
      termos += valor.empty() ? "0" : valor;
    }
  }
  return termos;
}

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

std::optional<double> RazaoDoMes(const TLinha& ALinha, const TPartes& APartes, int AColuna) {
  return Quociente(ALinha.razao, TPeriodo{}, APartes, AColuna);
}

std::optional<double> FiguraDoPeriodo(const TLinha& ALinha, const TFiguras& AMeses,
                                      const TPeriodo& APeriodo, const TPartes& APartes) {
  const auto meses = static_cast<size_t>(APeriodo.meses);
  switch (ALinha.natureza) {
    case Fluxo: {
      double soma = 0;
      for (size_t k = 0; k < meses; ++k)
        soma += AMeses[k];
      return soma;
    }
    case Estoque: {
      double soma = 0;
      int contados = 0;
      for (size_t k = 0; k < meses; ++k) {
        if (APeriodo.comFolha[k]) {
          soma += AMeses[k];
          ++contados;
        }
      }
      if (contados == 0)
        return std::nullopt;
      return soma / contados;
    }
    case Razao:
      return Quociente(ALinha.razao, APeriodo, APartes, -1);
  }
  return std::nullopt;
}

std::string RegraDoPeriodo(const TLinha& ALinha, const TPeriodo& APeriodo, const TPartes& APartes) {
  switch (ALinha.natureza) {
    case Fluxo:
      return "soma";
    case Estoque: {
      std::string regra = "media:";
      for (int k = 0; k < APeriodo.meses; ++k) {
        if (!APeriodo.comFolha[static_cast<size_t>(k)])
          continue;
        if (regra.back() != ':')
          regra += ',';
        regra += std::to_string(k + 1);
      }
      return regra;
    }
    case Razao: {
      std::string regra = "razao:" + Termos(ALinha.razao.numerador, APeriodo, APartes) + "/" +
                          Termos(ALinha.razao.denominador, APeriodo, APartes);
      if (ALinha.razao.fator != 1)
        regra += "*" + TextoSimples("0.##", ALinha.razao.fator);
      return regra;
    }
  }
  return {};
}

}  // namespace kvrCatalogo
