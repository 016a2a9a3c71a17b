// Sums gathered by key before they go into a scratch month-row table. SomarNaLinha searches
// the table's index once per value added; a step that adds many values to few rows, and
// reads none of them back before it is done, gathers them here and writes each row once,
// with the values added in the order given and the table rounding after each addition as
// SomarNaLinha has it, so the table ends the same.
#pragma once

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <span>
#include <vector>

#include "nrw/ClientDataSet.h"
#include "nrw/Variant.h"

namespace agregacao {

class SomasPorChave {
 public:
  // `chave` holds one value per index field of the table, in index order.
  void Somar(const std::vector<nrw::Variant>& chave, double valor);
  // Adds every sum into `tabela` as SomarNaLinha would have, value by value.
  void Gravar(nrw::TnClientDataSet& tabela, std::span<const int> posicoesChave,
              int posicaoValor) const;

 private:
  // Keys equal as Variant::Compare has them: numbers by their value whatever their kind,
  // texts by their bytes.
  struct Hash {
    size_t operator()(const std::vector<nrw::Variant>& chave) const;
  };
  struct Igual {
    bool operator()(const std::vector<nrw::Variant>& a, const std::vector<nrw::Variant>& b) const;
  };
  // Each key's values in the order they came. The keys go into the table in no particular
  // order: each is a row of its own there.
  absl::flat_hash_map<std::vector<nrw::Variant>, std::vector<double>, Hash, Igual> somas_;
};

}  // namespace agregacao
