// The unit filters: the user's company, establishment and unit texts turned into conditions
// by the host's FilterInterval, which writes every value as a literal of its column's kind.
// A text of nothing but blanks and control characters counts as no filter.
#include "nrw/Strings.h"
#include "statements/PartesSQL.h"

namespace kvrSQL {

bool TextoVazio(std::string_view ATexto) {
  return nrw::StripBlanksAndControls(ATexto).empty();
}

std::string FiltroUnidade(const std::string& AColuna, const std::string& ATexto,
                          nrw::TnpqTypeInclusionEx ATipo) {
  std::string filtro = nrw::FilterInterval({AColuna}, ATexto, {ATipo}, true, 1);
  if (TextoVazio(ATexto))
    return {};
  return filtro;
}

}  // namespace kvrSQL
