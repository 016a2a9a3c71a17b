// The corrected figures' period column and turnover line. As a group's lines print, the
// month figures of each are kept by type, beside the group's parts (cdsPartes), so that the
// period figure of every line, the ratios' included, follows the catalogue's rule from the
// figures of the same group: those of the run's level, or of a subtotal.
#include <algorithm>
#include <array>
#include <string>

#include "aggregation/ColunasMes.h"
#include "frame/Periodo.h"
#include "frame/kvrIndicadores.h"
#include "nrw/Format.h"
#include "printing/CatalogoDeLinhas.h"
#include "printing/Subtotal.h"
#include "printing/TextoSimples.h"

void TkvrIndicadores::IniciarFigurasDoGrupo() {
  FFigurasDoGrupo.clear();
  const int meses =
      std::min(kvrPeriodo::MesesDoPeriodo(ADataInicial, ADataFinal), kvrPeriodo::kMaximoDeMeses);
  std::array<int, 12> mesDaColuna{};
  for (int k = 0; k < meses; ++k)
    mesDaColuna[static_cast<size_t>(k)] = nrw::MonthOf(kvrPeriodo::InicioDoMes(ADataInicial, k));

  FPeriodoDoGrupo = kvrCatalogo::TPeriodo();
  FPeriodoDoGrupo.meses = std::max(0, meses);
  // A company's own months; the whole run's are those of any of its companies.
  const std::array<bool, 12>* folha = nullptr;
  if (FTabelas.nivel >= 1) {
    const auto achou = FMesesComFolha.find(FGrupoEmpresa);
    folha = achou != FMesesComFolha.end() ? &achou->second : nullptr;
  } else if (FSubtotais[0]) {
    folha = &FSubtotais[0]->mesesComFolha;
  }
  for (int k = 0; k < meses && folha != nullptr; ++k)
    FPeriodoDoGrupo.comFolha[static_cast<size_t>(k)] =
        (*folha)[static_cast<size_t>(mesDaColuna[static_cast<size_t>(k)] - 1)];

  nrw::TnClientDataSet* partes = FTabelas.partes;
  if (partes == nullptr || !partes->FindKey(ChaveDoGrupo()))
    return;
  const int ixTipo = partes->FieldIndex("Tipo");
  std::array<int, 12> ixMes{};
  for (int k = 0; k < meses; ++k)
    ixMes[static_cast<size_t>(k)] = partes->FieldIndex(
        agregacao::kColunasMes[static_cast<size_t>(mesDaColuna[static_cast<size_t>(k)] - 1)]);
  for (;;) {
    kvrCatalogo::TFiguras& figuras = FFigurasDoGrupo[partes->Fields(ixTipo).AsInteger()];
    for (int k = 0; k < meses; ++k)
      figuras[static_cast<size_t>(k)] = partes->Fields(ixMes[static_cast<size_t>(k)]).AsFloat();
    if (ProximoMudouQuebra(*partes, FTabelas.nivel) || partes->Eof())
      break;
  }
}

void TkvrIndicadores::PreencherTotal(int ATipo, const kvrCatalogo::TFiguras& AFiguras,
                                     const std::function<std::string(double AValor)>& ATexto,
                                     const std::function<std::string(double AValor)>& ASimples) {
  FTotalTexto.clear();
  FTotalSimples.clear();
  FRegraDoTotal.clear();
  const kvrCatalogo::TLinha* linha = kvrCatalogo::Linha(ATipo);
  if (FCriterio != kCriterioCorrigido || linha == nullptr)
    return;
  const kvrCatalogo::TPartes partes = [this](int tipo) -> const kvrCatalogo::TFiguras* {
    const auto achou = FFigurasDoGrupo.find(tipo);
    return achou != FFigurasDoGrupo.end() ? &achou->second : nullptr;
  };
  const std::optional<double> total =
      kvrCatalogo::FiguraDoPeriodo(*linha, AFiguras, FPeriodoDoGrupo, partes);
  if (total) {
    // A sum is written as the line writes its months; an average or a ratio with two decimals.
    const bool soma = linha->natureza == kvrCatalogo::TNatureza::Fluxo;
    FTotalTexto = soma ? ATexto(*total) : *total == 0 ? "" : nrw::FormatFloat("##0.00", *total);
    FTotalSimples = soma ? ASimples(*total) : TextoSimples("0.00", *total);
  }
  FRegraDoTotal = kvrCatalogo::RegraDoPeriodo(*linha, FPeriodoDoGrupo, partes);
}

// Computed from the group's first and last day headcounts, admissions and dismissals, which
// print before it.
void TkvrIndicadores::ImprimirRotatividade() {
  FImprimiuRotatividade = true;
  if (FCriterio != kCriterioCorrigido)
    return;
  constexpr std::array kPartesDoQuadro = {1, 2, 3, 4};
  const bool temQuadro = std::any_of(kPartesDoQuadro.begin(), kPartesDoQuadro.end(),
                                     [&](int tipo) { return FFigurasDoGrupo.count(tipo) != 0; });
  if (!temQuadro)
    return;
  const kvrCatalogo::TLinha& linha = *kvrCatalogo::Linha(kvrCatalogo::kTipoRotatividade);
  const kvrCatalogo::TPartes partes = [this](int tipo) -> const kvrCatalogo::TFiguras* {
    const auto achou = FFigurasDoGrupo.find(tipo);
    return achou != FFigurasDoGrupo.end() ? &achou->second : nullptr;
  };
  const auto texto = [](double valor) {
    return valor == 0 ? std::string() : nrw::FormatFloat("##0.00", valor);
  };
  const auto simples = [](double valor) { return TextoSimples("0.00", valor); };

  nrw::TnpqPowerParam& params = GetParams();
  params.SetValues("C1", linha.titulo);
  for (int coluna = 2; coluna <= 13; ++coluna)
    params.SetValues("C" + std::to_string(coluna), "");
  const kvrCatalogo::TFiguras figuras = PreencherMeses(
      [&](int mes) {
        // PreencherMeses asks by calendar month; the figures are kept by column.
        for (int k = 0; k < FPeriodoDoGrupo.meses; ++k) {
          if (nrw::MonthOf(kvrPeriodo::InicioDoMes(ADataInicial, k)) == mes)
            return kvrCatalogo::RazaoDoMes(linha, partes, k).value_or(0);
        }
        return 0.0;
      },
      texto, simples);
  FFigurasDoGrupo[linha.tipo] = figuras;
  PreencherTotal(linha.tipo, figuras, texto, simples);
  ImprimirLinha(11, "indicador", 0, linha.tipo);
}
