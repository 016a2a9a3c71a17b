// The structure codes (Evento.CodigoEstrut) of the INSS and IRRF withheld and charged on a
// payroll: the cost lines "INSS" and "IRRF", and what the holiday pay of the corrected
// figures leaves out. Codes compare as whole, exact texts.
#pragma once

#include <array>
#include <string_view>

namespace kvrEstruturas {

inline constexpr std::array<std::string_view, 6> kINSS = {"98.02.01", "98.02.02", "98.02.03",
                                                          "98.02.04", "98.02.05", "98.02.06"};
inline constexpr std::array<std::string_view, 6> kIRRF = {"98.03.01", "98.03.02", "98.03.03",
                                                          "98.03.04", "98.03.05", "98.03.06"};
// The totals of a holiday receipt: gross and net.
inline constexpr std::array<std::string_view, 2> kTotaisDeFerias = {"97.07.01", "97.07.02"};

}  // namespace kvrEstruturas
