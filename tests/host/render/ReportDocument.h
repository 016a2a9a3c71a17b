// A small printed document carrying the run's machine values, as the report plug-in prints
// it: a two-month run at the establishment level with one establishment of one company.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "nrw/Report.h"

namespace nrw::testing {

using Values = std::vector<std::pair<std::string, std::string>>;

inline Values RunValues() {
  return {{"pQuebra", "2"},
          {"nrwPeriodoInicial", "2025-12"},
          {"nrwPeriodoFinal", "2026-01"},
          {"nrwMeses", "2"},
          {"nrwMes1", "2025-12"},
          {"nrwMes2", "2026-01"},
          {"nrwEmissao", "2026-02-15"},
          {"nrwFiltroEstab", "2"}};
}

inline Values Joined(Values values, const Values& more) {
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

// The group part of a line: company 1 "Ação; "Norte"", establishment 2.
inline Values GroupValues() {
  return {{"pEmpresaCabecalho", "0001-Ação; \"Norte\""},
          {"nrwEmpresa", "1"},
          {"nrwEmpresaNome", "Ação; \"Norte\""},
          {"nrwEstab", "2"},
          {"nrwEstabNome", "Filial Sul"},
          {"nrwUnidade", ""},
          {"nrwUnidadeNome", ""}};
}

inline PrintedSection Line(int section, const Values& line) {
  return {1, section, Joined(Joined(RunValues(), GroupValues()), line)};
}

// `section` with each of `changes` in place of the value of that name, or added.
inline PrintedSection Changed(PrintedSection section, const Values& changes) {
  for (const auto& [name, value] : changes) {
    auto found = section.values.begin();
    while (found != section.values.end() && found->first != name)
      ++found;
    if (found != section.values.end())
      found->second = value;
    else
      section.values.emplace_back(name, value);
  }
  return section;
}

inline Document SmallReport() {
  const Values indicator = {
      {"nrwLinha", "indicador"}, {"nrwTipo", "1"},
      {"nrwMedida", "contagem"}, {"nrwTitulo", "Funcionários no Primeiro Dia do Mês"},
      {"nrwV1", "69"},           {"nrwV2", ""}};
  Document document;
  document.pageCount = 1;
  document.sections = {
      // The page heading repeats the line about to print; it is not a line of its own.
      Line(1, indicator),
      {1, 8, Joined(RunValues(), {{"R1", "Indicadores Econômicos e Sociais"}})},
      {1, 9, RunValues()},
      Line(10, {{"nrwLinha", "grupo"},
                {"nrwNivel", "2"},
                {"nrwTitulo", "    Filial: 0002-Filial Sul"},
                {"C14", "    Filial: 0002-Filial Sul"}}),
      Line(11, indicator),
      Line(11, {{"nrwLinha", "detalhe"},
                {"nrwTipo", "18"},
                {"nrwMedida", "moeda"},
                {"nrwTitulo", "INSS, \"empresa\"   "},
                {"nrwV1", "1287974.64"},
                {"nrwV2", "-0.50"}}),
      Line(11, {{"nrwLinha", "indicador"},
                {"nrwTipo", "10"},
                {"nrwMedida", "horas"},
                {"nrwTitulo", "Horas Faltas no Mês"},
                {"nrwV1", ""},
                {"nrwV2", "43.5"}}),
      Line(10, {{"nrwLinha", "total"},
                {"nrwNivel", "2"},
                {"nrwTitulo", "    Total da Filial: 0002-Filial Sul"}}),
      Line(
          10,
          {{"nrwLinha", "total"}, {"nrwNivel", "1"}, {"nrwTitulo", "Total da Empresa: 0001-Ação"}}),
      {1, 9, Joined(RunValues(), {{"nrwLinha", ""}})},
  };
  return document;
}

}  // namespace nrw::testing
