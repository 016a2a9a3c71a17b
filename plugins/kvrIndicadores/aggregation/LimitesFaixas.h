// The four bands of one kind (age or salary) as the report parameters give them: band k runs
// from parameter <prefixo>(2k-1) to <prefixo>(2k), both limits included. A limit is read and
// converted strictly the first time a row's classification reaches its band, so a limit that
// is not a whole number fails at the first row that needs it; it is kept once read.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace agregacao {

class LimitesFaixas {
 public:
  using LerParametro = std::function<std::string(std::string_view nome)>;

  LimitesFaixas(std::string prefixo, LerParametro lerParametro);

  // Index 0 to 3 of the first band whose limits hold `valor`, or -1.
  int Classificar(double valor);
  // Ages: whole years; an age below 0 or above 255 is in no band, but its classification
  // still reaches (and reads) every band.
  int ClassificarIdade(int idade);

  // The band's key: both limits written with the mask "00", joined by "-" ("18-25",
  // "41-120"), so that the label can show each limit whatever its digits.
  const std::string& Chave(int faixa) const { return faixas_[faixa].chave; }

 private:
  struct Faixa {
    bool lida = false;
    int inferior = 0, superior = 0;
    std::string chave;
  };
  const Faixa& Ler(int faixa);

  std::string prefixo_;
  LerParametro lerParametro_;
  std::array<Faixa, 4> faixas_;
};

// Where the "-" between the two limits of a band key stands (npos when there is none).
std::size_t SeparadorDaChave(const std::string& AChave);

}  // namespace agregacao
