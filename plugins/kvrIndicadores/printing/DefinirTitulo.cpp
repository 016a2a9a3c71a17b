// The title of each printed row and how one month value of a main row is written, from the
// line catalogue.
#include <cmath>
#include <cstdlib>

#include "frame/kvrIndicadores.h"
#include "nrw/Format.h"
#include "printing/CatalogoDeLinhas.h"
#include "printing/TextoSimples.h"

namespace {

constexpr int kMinutosPorHora = 60;

bool EhTipoDeHoras(int tipo, bool original) {
  return kvrCatalogo::Medida(tipo, original) == kvrCatalogo::TMedida::Horas;
}

// Decimal hours as hours and minutes, the minutes rounded from the fraction: 72,16 h is
// "72:10", 117,65 h "117:39", -1,5 h "-01:30".
std::string HorasEMinutos(double horas) {
  const long long minutos = std::llround(std::fabs(horas) * kMinutosPorHora);
  const long long horasInteiras = minutos / kMinutosPorHora;
  const std::string texto = nrw::FormatFloat("00", static_cast<double>(horasInteiras)) + ":" +
                            nrw::FormatFloat("00", static_cast<double>(minutos % kMinutosPorHora));
  return horas < 0 && minutos != 0 ? "-" + texto : texto;
}

}  // namespace

void TkvrIndicadores::DefinirTitulo(int ATipo) {
  const bool original = FCriterio == kCriterioOriginal;
  // The types of earlier versions end at 20.
  if (original && ATipo > 20)
    return;
  const char* titulo = kvrCatalogo::Titulo(ATipo, original);
  if (titulo != nullptr)
    GetParams().SetValues("C1", titulo);
}

std::string TkvrIndicadores::ValorDoMes(int ATipo, double AValor) const {
  if (AValor == 0)
    return {};
  const bool original = FCriterio == kCriterioOriginal;
  if (EhTipoDeHoras(ATipo, original)) {
    // Earlier versions dropped the minutes.
    if (original)
      return nrw::FormatTime(std::llround(AValor), "00", "0");
    return HorasEMinutos(AValor);
  }
  return nrw::FormatFloat("##0.00", AValor);
}

std::string TkvrIndicadores::ValorSimplesDoMes(int ATipo, double AValor) const {
  return TextoSimples(EhTipoDeHoras(ATipo, FCriterio == kCriterioOriginal) ? "0.##" : "0.00",
                      AValor);
}
