// ProximoMudouQuebra: moves a work table to its next row and tells whether the grouping key
// changed. It serves every work table (the aggregation steps' and the printers'), so it finds
// the key fields of the table it is given by name at each call; the aggregation steps' own
// walks over many rows compare keys by positions cached once per table instead.
#include "aggregation/ChaveGrupo.h"
#include "frame/kvrIndicadores.h"

bool TkvrIndicadores::ProximoMudouQuebra(nrw::TnClientDataSet& ATabela) {
  return ProximoMudouQuebra(ATabela, FQuebra);
}

bool TkvrIndicadores::ProximoMudouQuebra(nrw::TnClientDataSet& ATabela, int ANivel) {
  const agregacao::PosicoesChave posicoes = agregacao::LocalizarChave(ATabela, ANivel);
  agregacao::ChaveGrupo anterior;
  anterior.Ler(ATabela, posicoes);
  ATabela.Next();
  if (ATabela.Eof() || posicoes.quebra == 0)
    return false;
  agregacao::ChaveGrupo atual;
  atual.Ler(ATabela, posicoes);
  return !(atual == anterior);
}
