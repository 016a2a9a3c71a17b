// The grouping key of a row of a work table or of a statement result: CodigoEmpresa, then
// CodigoEstab at levels 2 and 3, then ClassifOrgan at level 3. PosicoesChave holds where
// these fields stand in one table, looked up by name once; ChaveGrupo holds the key of one
// row, read by those positions, and compares codes as numbers and ClassifOrgan as exact text.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "nrw/ClientDataSet.h"
#include "nrw/Connection.h"
#include "nrw/Variant.h"

namespace agregacao {

struct PosicoesChave {
  int quebra = 0;  // 0 for a level outside 1 to 3, which has no key fields
  int empresa = -1, estab = -1, classif = -1;

  bool TemEstab() const { return quebra >= 2; }
  bool TemClassif() const { return quebra >= 3; }
};

// Raises the table's error naming the first key field that is missing.
template <class Tabela>
PosicoesChave LocalizarChave(const Tabela& tabela, int quebra) {
  PosicoesChave posicoes;
  if (quebra < 1 || quebra > 3)
    return posicoes;
  posicoes.quebra = quebra;
  posicoes.empresa = tabela.FieldIndex("CodigoEmpresa");
  if (posicoes.TemEstab())
    posicoes.estab = tabela.FieldIndex("CodigoEstab");
  if (posicoes.TemClassif())
    posicoes.classif = tabela.FieldIndex("ClassifOrgan");
  return posicoes;
}

// Appends the key of the statement's current row to a lookup key list: the codes as whole
// numbers, ClassifOrgan as text.
void AcrescentarChave(std::vector<nrw::Variant>& chave, const nrw::TnQuery& resultado,
                      const PosicoesChave& posicoes);

// The positions of a table's key fields followed by `demais`: the fields of a lookup key list
// in index order.
std::vector<int> PosicoesDoIndice(const PosicoesChave& posicoes, std::initializer_list<int> demais);

struct ChaveGrupo {
  int empresa = 0;
  int estab = 0;
  std::string classif;

  // The key of the current row; the parts the level lacks are left at 0 and empty.
  void Ler(nrw::TnClientDataSet& tabela, const PosicoesChave& posicoes);
  // Writes the key into the fields of the current (new or edited) row.
  void Gravar(nrw::TnClientDataSet& tabela, const PosicoesChave& posicoes) const;

  friend bool operator==(const ChaveGrupo&, const ChaveGrupo&) = default;
};

}  // namespace agregacao
