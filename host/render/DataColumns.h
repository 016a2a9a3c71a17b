// The columns of the report as data, shared by the "Dados" sheet and the CSV file: one row
// per group, indicator line and month.
#pragma once

#include <array>
#include <string_view>

namespace nrw::render {

inline constexpr std::array<std::string_view, 10> kDataColumns = {
    "Empresa",        "Nome da Empresa", "Filial",
    "Nome da Filial", "Organograma",     "Descrição do Organograma",
    "Tipo",           "Indicador",       "Mês",
    "Valor"};

}  // namespace nrw::render
