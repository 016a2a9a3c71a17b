// The unit filters: the user's company, establishment and unit texts turned into conditions
// by the host's FilterInterval, which writes every value as a literal of its column's kind.
// A text of nothing but blanks and control characters counts as no filter.
#include "nrw/Strings.h"
#include "statements/PartesSQL.h"

namespace kvrSQL {

bool TextoVazio(std::string_view _ATexto) {
  return nrw::StripBlanksAndControls(_ATexto).empty();
}

std::string FiltroUnidade(const std::string& _AColuna, const std::string& _ATexto,
                          nrw::TnpqTypeInclusionEx _ATipo) {
  std::string filtro = nrw::FilterInterval({_AColuna}, _ATexto, {_ATipo}, true, 1);
  if (TextoVazio(_ATexto))
    return {};
  return filtro;
}

}  // namespace kvrSQL
