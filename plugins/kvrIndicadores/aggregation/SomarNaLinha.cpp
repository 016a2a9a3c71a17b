// Find-or-insert of a scratch row by its full index key, adding to its Valor.
#include "aggregation/SomarNaLinha.h"

namespace agregacao {

void SomarNaLinha(nrw::TnClientDataSet& tabela, const std::vector<nrw::Variant>& chave,
                  std::span<const int> posicoesChave, int posicaoValor, double valor) {
  if (tabela.FindKey(chave)) {
    tabela.Edit();
    nrw::TnField soma = tabela.Fields(posicaoValor);
    soma.SetFloat(soma.AsFloat() + valor);
    tabela.Post();
    return;
  }
  tabela.Append();
  for (size_t i = 0; i < chave.size() && i < posicoesChave.size(); ++i)
    tabela.Fields(posicoesChave[i]).SetVariant(chave[i]);
  tabela.Fields(posicaoValor).SetFloat(valor);
  tabela.Post();
}

}  // namespace agregacao
