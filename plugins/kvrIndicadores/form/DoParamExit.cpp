// Validation as the focus leaves a form item: the age and salary bands must not be negative
// and must be in order (checked on leaving their last item), the period must run forward
// over at most twelve calendar months (checked on leaving its final date), and the situation
// kinds of the sick leaves must be two-character codes separated by ';' (checked on leaving
// that item). Values are read from the editors, not from the stored parameters.
#include <optional>
#include <string>
#include <string_view>

#include "frame/Periodo.h"
#include "frame/SituacoesAuxilio.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DateTime.h"
#include "nrw/Exception.h"
#include "nrw/NameCompare.h"

namespace {

// One kind of band: the prefix of its eight items and its messages.
struct TipoFaixa {
  const char* prefixo;  // "pFaixaId": items pFaixaId1 .. pFaixaId8
  const char* nome;     // "A Faixa Etária "
  const char* mensagemVizinhas;
  // Leads the user to the earlier band's upper limit before the neighbour error shows.
  bool focarLimiteAnterior;
};

constexpr TipoFaixa kFaixaEtaria{
    "pFaixaId", "A Faixa Etária ",
    "As Faixas Etárias iniciais não podem ser inferiores que as finais anteriores!", false};
constexpr TipoFaixa kFaixaSalarial{
    "pFaixaSal", "A Faixa Salarial ",
    "As Faixas Salariais iniciais não podem ser inferiores que as finais anteriores!", true};

// Band k (1..4) has its lower limit in item 2k-1 and its upper limit in item 2k. An item
// without an editor has no value: the comparisons that need it are skipped.
void VerificarFaixas(nrw::TnpqPowerParam& params, const TipoFaixa& tipo) {
  const auto item = [&](int numero) { return tipo.prefixo + std::to_string(numero); };
  const auto valor = [&](int numero) -> std::optional<int> {
    const nrw::TnFraControle* frame = params.EdFindFieldControl(item(numero));
    if (frame == nullptr)
      return std::nullopt;
    return frame->GetAsInteger();
  };

  for (int numero = 1; numero <= 8; ++numero) {
    const std::optional<int> limite = valor(numero);
    if (limite && *limite < 0) {
      throw nrw::EnParam(params.Param(item(numero)),
                         tipo.nome + std::to_string(numero) + " não pode ser negativa!");
    }
  }
  for (int k = 1; k <= 4; ++k) {
    const std::optional<int> inicial = valor(2 * k - 1), final = valor(2 * k);
    if (inicial && final && *inicial > *final) {
      throw nrw::EnParam(params.Param(item(2 * k - 1)), tipo.nome + std::to_string(2 * k - 1) +
                                                            " não pode ser superior a Faixa " +
                                                            std::to_string(2 * k) + "!");
    }
  }
  for (int k = 1; k <= 3; ++k) {
    const std::optional<int> finalAnterior = valor(2 * k), inicialSeguinte = valor(2 * k + 1);
    if (finalAnterior && inicialSeguinte && *finalAnterior > *inicialSeguinte) {
      if (tipo.focarLimiteAnterior)
        params.EdFindFieldControl(item(2 * k))->SetFocus();
      throw nrw::Exception(tipo.mensagemVizinhas);
    }
  }
}

void VerificarPeriodo(nrw::TnpqPowerParam& params) {
  const nrw::TnFraControle* inicial = params.EdFindFieldControl("pDataInicial");
  const nrw::TnFraControle* final = params.EdFindFieldControl("pDataFinal");
  if (inicial == nullptr || final == nullptr)
    return;
  kvrPeriodo::VerificarPeriodo(params, inicial->GetAsDate(), final->GetAsDate());
}

}  // namespace

void TkvrIndicadores::DoParamExit(void*, nrw::TnpqParamItem* AParam) {
  if (AParam == nullptr)
    return;
  const std::string& nome = AParam->Name();
  if (nrw::SameName(nome, "pFaixaId8"))
    VerificarFaixas(GetParams(), kFaixaEtaria);
  if (nrw::SameName(nome, "pFaixaSal8"))
    VerificarFaixas(GetParams(), kFaixaSalarial);
  if (nrw::SameName(nome, "pDataFinal"))
    VerificarPeriodo(GetParams());
  if (nrw::SameName(nome, kvrSituacoes::kItem)) {
    const nrw::TnFraControle* frame = GetParams().EdFindFieldControl(kvrSituacoes::kItem);
    if (frame != nullptr)
      kvrSituacoes::LerTiposSit(GetParams(), frame->Text());
  }
}
