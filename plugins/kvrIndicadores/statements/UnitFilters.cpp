// The unit filters: the user's company, establishment and unit texts turned into conditions
// by the host's FilterInterval, which writes every value as a literal of its column's kind.
// A text of nothing but blanks and control characters counts as no filter.
#include <algorithm>

#include "statements/PartesSQL.h"

namespace kvrSQL {

bool TextoVazio(std::string_view _ATexto) {
  // Blanks and control characters are the bytes up to the blank; no byte of a multi-byte
  // UTF-8 character is among them.
  return std::all_of(_ATexto.begin(), _ATexto.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::string FiltroUnidade(const std::string& _AColuna, const std::string& _ATexto,
                          nrw::TnpqTypeInclusionEx _ATipo) {
  std::string filtro = nrw::FilterInterval({_AColuna}, _ATexto, {_ATipo}, true, 1);
  if (TextoVazio(_ATexto))
    return {};
  return filtro;
}

}  // namespace kvrSQL
