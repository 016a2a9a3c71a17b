// Names of the twelve month columns of a month-column table, January first: calendar month m
// lands in kColunasMes[m - 1].
#pragma once

#include <array>

namespace agregacao {

inline constexpr std::array<const char*, 12> kColunasMes = {
    "Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

}  // namespace agregacao
