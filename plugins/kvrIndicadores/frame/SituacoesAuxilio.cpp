// Reading the situation kinds of the sick leaves and work accidents.
#include "frame/SituacoesAuxilio.h"

#include <string_view>

#include "nrw/Exception.h"
#include "nrw/Strings.h"

namespace kvrSituacoes {
namespace {

constexpr std::size_t kTamanhoDoCodigo = 2;

// Only ASCII passes, so one accented letter stored as two bytes is refused although it meets the
// length, which counts bytes.
bool LetraOuDigito(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

[[noreturn]] void Recusar(nrw::TnpqPowerParam& params, const std::string& motivo) {
  throw nrw::EnParam(params.Param(kItem),
                     "Informe códigos de situação de dois caracteres separados por \";\" "
                     "(por exemplo 01;03): " +
                         motivo);
}

}  // namespace

std::vector<std::string> LerTiposSit(nrw::TnpqPowerParam& AParams, const std::string& ATexto) {
  std::vector<std::string> codigos;
  // Blank text gets its own message here; the loop would report it as an empty code.
  if (nrw::StripBlanksAndControls(ATexto).empty())
    Recusar(AParams, "nenhum código foi informado.");
  std::string_view resto = ATexto;
  for (;;) {
    const std::size_t separador = resto.find(';');
    // Without a further ';' the count is npos and substr takes all that remains.
    const std::string codigo(nrw::StripBlanksAndControls(resto.substr(0, separador)));
    // Refuses "01;;03" and also a trailing separator: "01;" leaves an empty rest for a second
    // pass.
    if (codigo.empty())
      Recusar(AParams, "há um código vazio.");
    bool valido = codigo.size() == kTamanhoDoCodigo;
    for (char c : codigo)
      valido = valido && LetraOuDigito(c);
    if (!valido)
      Recusar(AParams, "\"" + codigo + "\" não é um código de dois caracteres.");
    codigos.push_back(codigo);
    // Must leave before the step below, where npos + 1 wraps to 0 and the same code would be read
    // forever.
    if (separador == std::string_view::npos)
      break;
    resto.remove_prefix(separador + 1);
  }
  // Repeated codes stay repeated, and letters keep their case.
  return codigos;
}

}  // namespace kvrSituacoes
