// Sums gathered by key, then written into the scratch table row by row.
#include "aggregation/SomasPorChave.h"

#include <absl/hash/hash.h>

#include <string>

namespace agregacao {

// Gathers the values of each key in memory in arrival order, then finds or appends one table row
// per key and adds them there, so the table is searched once per distinct key, not once per value.
size_t SomasPorChave::Hash::operator()(const std::vector<nrw::Variant>& chave) const {
  size_t hash = chave.size();
  for (const nrw::Variant& valor : chave) {
    size_t parte = 0;
    switch (valor.kind()) {
      case nrw::Variant::Kind::Empty:
        break;
      case nrw::Variant::Kind::Text:
        parte = absl::Hash<std::string>{}(valor.AsString());
        break;
      case nrw::Variant::Kind::Integer:
      case nrw::Variant::Kind::Number:
      case nrw::Variant::Kind::DateTime: {
        // The three kinds hash through one double, so an Integer 4 and a Number 4.0 get the same
        // hash.
        const double numero = valor.AsFloat();
        parte = absl::Hash<double>{}(numero == 0 ? 0.0 : numero);  // -0 is 0
        break;
      }
    }
    hash = absl::HashOf(hash, parte);
  }
  return hash;
}

bool SomasPorChave::Igual::operator()(const std::vector<nrw::Variant>& a,
                                      const std::vector<nrw::Variant>& b) const {
  return a == b;
}

void SomasPorChave::Somar(const std::vector<nrw::Variant>& chave, double valor) {
  somas_[chave].push_back(valor);
}

// Keeps the gathered values: a second call would add them again.
void SomasPorChave::Gravar(nrw::TnClientDataSet& tabela, std::span<const int> posicoesChave,
                           int posicaoValor) const {
  for (const auto& [chave, parcelas] : somas_) {
    const bool existe = tabela.FindKey(chave);
    size_t primeira = 0;
    if (existe) {
      tabela.Edit();
    } else {
      tabela.Append();
      for (size_t i = 0; i < chave.size() && i < posicoesChave.size(); ++i)
        tabela.Fields(posicoesChave[i]).SetVariant(chave[i]);
      // Never empty, since Somar creates a key only together with its first value.
      tabela.Fields(posicaoValor).SetFloat(parcelas.front());
      primeira = 1;
    }
    nrw::TnField total = tabela.Fields(posicaoValor);
    // Reads the field back before each addition, so rounding on store counts at each step: at
    // hundredths, three values of 0.004 stay 0.00, where their sum 0.012 would give 0.01.
    for (size_t i = primeira; i < parcelas.size(); ++i)
      total.SetFloat(total.AsFloat() + parcelas[i]);
    tabela.Post();
  }
}

}  // namespace agregacao
