// Classification of a payroll event into its cost line.
#include "aggregation/LinhaDeCusto.h"

#include <algorithm>
#include <array>

#include "frame/EstruturasDeTributos.h"

namespace agregacao {
namespace {

// Holds the line texts for the whole run and returns a reference to one of them, so callers need
// no copy. LinhaDeCusto keeps a pointer to the current choice and lets later tests overwrite it,
// which makes the order of the tests part of the result.
const std::string kProventos = "Proventos";
const std::string kVantagens = "Vantagens";
const std::string kDescontos = "Descontos";
const std::string kLiquidos = "Líquidos";
const std::string kSalarioFamilia = "Salário Família";
const std::string kINSS = "INSS";
const std::string kIRRF = "IRRF";
const std::string kFGTS = "FGTS";
const std::string kPIS = "PIS";
const std::string kOutros = "Outros ";

template <size_t N>
bool Contem(const std::array<std::string_view, N>& codigos, std::string_view codigo) {
  return std::find(codigos.begin(), codigos.end(), codigo) != codigos.end();
}

}  // namespace

const std::string& LinhaDeCusto(int codigoEvento, std::string_view codigoEstrut, int codigoProced) {
  const std::string* linha = nullptr;
  switch (codigoEvento) {
    case 5021:
      linha = &kProventos;
      break;
    case 5022:
      linha = &kVantagens;
      break;
    case 5023:
      linha = &kDescontos;
      break;
    case 5020:
      linha = &kLiquidos;
      break;
    default:
      break;
  }
  // Event 5021 with procedure 18 leaves "Proventos" for "Salário Família".
  if (codigoProced == 18)
    linha = &kSalarioFamilia;
  // A code found in both lists counts as INSS.
  if (Contem(kvrEstruturas::kINSS, codigoEstrut))
    linha = &kINSS;
  else if (Contem(kvrEstruturas::kIRRF, codigoEstrut))
    linha = &kIRRF;
  // Comes after the structure codes so that procedure 82 wins over an INSS or IRRF match.
  if (codigoProced == 82)
    linha = &kFGTS;
  if (codigoProced == 83)
    linha = &kPIS;
  return linha != nullptr ? *linha : kOutros;
}

}  // namespace agregacao
