// The accumulation into a scratch month-row table shared by the aggregation steps: the row
// with a given full index key gets the value added to its Valor, or is inserted with it.
#pragma once

#include <span>
#include <vector>

#include "aggregation/ChaveGrupo.h"
#include "nrw/ClientDataSet.h"
#include "nrw/Variant.h"

namespace agregacao {

// Where a step reads the group key of a statement row and where it adds into its scratch
// table: the positions of the scratch index fields (key fields, then the step's own) and of
// its Valor.
struct PosicoesAcumulacao {
  PosicoesChave resultado;
  std::vector<int> indice;
  int valor = -1;
};

// `chave` holds one value per index field, in index order; `posicoesChave` the positions of
// those fields. A found row's Valor becomes the stored value plus `valor` (the table rounds
// to hundredths); a new row gets the key fields from `chave` and Valor = `valor`.
void SomarNaLinha(nrw::TnClientDataSet& tabela, const std::vector<nrw::Variant>& chave,
                  std::span<const int> posicoesChave, int posicaoValor, double valor);

}  // namespace agregacao
