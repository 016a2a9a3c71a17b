// Band limits from the report parameters, read lazily in band order, and the band keys.
#include "aggregation/LimitesFaixas.h"

#include <utility>

#include "nrw/Format.h"

namespace agregacao {

LimitesFaixas::LimitesFaixas(std::string prefixo, LerParametro lerParametro)
    : prefixo_(std::move(prefixo)), lerParametro_(std::move(lerParametro)) {}

const LimitesFaixas::Faixa& LimitesFaixas::Ler(int faixa) {
  Faixa& f = faixas_[faixa];
  if (!f.lida) {
    f.inferior = nrw::StrToInt(lerParametro_(prefixo_ + std::to_string(2 * faixa + 1)));
    f.superior = nrw::StrToInt(lerParametro_(prefixo_ + std::to_string(2 * faixa + 2)));
    f.chave = nrw::FormatFloat("00", f.inferior) + "-" + nrw::FormatFloat("00", f.superior);
    f.lida = true;
  }
  return f;
}

int LimitesFaixas::Classificar(double valor) {
  for (int k = 0; k < static_cast<int>(faixas_.size()); ++k) {
    const Faixa& f = Ler(k);
    if (f.inferior <= valor && valor <= f.superior)
      return k;
  }
  return -1;
}

int LimitesFaixas::ClassificarIdade(int idade) {
  for (int k = 0; k < static_cast<int>(faixas_.size()); ++k) {
    const Faixa& f = Ler(k);
    if (idade >= 0 && idade <= 255 && f.inferior <= idade && idade <= f.superior)
      return k;
  }
  return -1;
}

std::size_t SeparadorDaChave(const std::string& AChave) {
  // From the second character on: a lower limit may carry a minus sign.
  return AChave.find('-', 1);
}

}  // namespace agregacao
