// Reading and writing the grouping key of a work-table row by cached positions.
#include "aggregation/ChaveGrupo.h"

namespace agregacao {

// Moves a grouping key between rows, lookup lists and ChaveGrupo, with the level in PosicoesChave
// deciding how many parts take part: level 2 handles company and establishment, level 0 nothing.
// AcrescentarChave and PosicoesDoIndice put the parts in the same order, so that value i of a
// lookup key belongs to position i of the index.
void AcrescentarChave(std::vector<nrw::Variant>& chave, const nrw::TnQuery& resultado,
                      const PosicoesChave& posicoes) {
  if (posicoes.quebra == 0)
    return;
  chave.emplace_back(resultado.AsInteger(posicoes.empresa));
  if (posicoes.TemEstab())
    chave.emplace_back(resultado.AsInteger(posicoes.estab));
  if (posicoes.TemClassif())
    chave.emplace_back(resultado.AsString(posicoes.classif));
}

std::vector<int> PosicoesDoIndice(const PosicoesChave& posicoes,
                                  std::initializer_list<int> demais) {
  std::vector<int> indice;
  if (posicoes.quebra != 0)
    indice.push_back(posicoes.empresa);
  if (posicoes.TemEstab())
    indice.push_back(posicoes.estab);
  if (posicoes.TemClassif())
    indice.push_back(posicoes.classif);
  indice.insert(indice.end(), demais);
  return indice;
}

void ChaveGrupo::Ler(nrw::TnClientDataSet& tabela, const PosicoesChave& posicoes) {
  // Parts the level lacks are not reset here: they stay 0 and empty only in an object that has
  // never held a deeper level's key.
  if (posicoes.quebra == 0)
    return;
  empresa = tabela.Fields(posicoes.empresa).AsInteger();
  if (posicoes.TemEstab())
    estab = tabela.Fields(posicoes.estab).AsInteger();
  if (posicoes.TemClassif())
    classif = tabela.Fields(posicoes.classif).AsString();
}

void ChaveGrupo::Gravar(nrw::TnClientDataSet& tabela, const PosicoesChave& posicoes) const {
  if (posicoes.quebra == 0)
    return;
  tabela.Fields(posicoes.empresa).SetInteger(empresa);
  if (posicoes.TemEstab())
    tabela.Fields(posicoes.estab).SetInteger(estab);
  if (posicoes.TemClassif())
    tabela.Fields(posicoes.classif).SetString(classif);
}

}  // namespace agregacao
