// The accumulation into a scratch month-row table shared by the aggregation steps: the row
// with a given full index key gets the value added to its Valor, or is inserted with it.
#pragma once

#include <span>
#include <vector>

#include "nrw/ClientDataSet.h"
#include "nrw/Variant.h"

namespace agregacao {

// `chave` holds one value per index field, in index order; `posicoesChave` the positions of
// those fields. A found row's Valor becomes the stored value plus `valor` (the table rounds
// to hundredths); a new row gets the key fields from `chave` and Valor = `valor`.
void SomarNaLinha(nrw::TnClientDataSet& tabela, const std::vector<nrw::Variant>& chave,
                  std::span<const int> posicoesChave, int posicaoValor, double valor);

}  // namespace agregacao
