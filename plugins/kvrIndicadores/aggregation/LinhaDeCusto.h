// The cost line of a calculated payroll event, from its event code, structure code and
// procedure code: every matching test replaces the line found so far, in the order event
// code, procedure 18, structure codes, procedure 82, procedure 83, and an event that matches
// none goes to "Outros ".
#pragma once

#include <string>
#include <string_view>

namespace agregacao {

// One of the ten texts: "Proventos", "Vantagens", "Descontos", "Líquidos", "Salário Família",
// "INSS", "IRRF", "FGTS", "PIS", "Outros ". Structure codes compare as whole, exact texts.
const std::string& LinhaDeCusto(int codigoEvento, std::string_view codigoEstrut, int codigoProced);

}  // namespace agregacao
