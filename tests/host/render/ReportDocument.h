// Small printed documents as the report plug-in prints them, with the display texts the
// bundled definition lays out (C1..C14, R1..R13, the page heading's values) and the machine
// values the run sets beside them (nrwLinha, nrwV1, ...): a two-month run at the
// establishment level with one establishment of one company, and a run of two companies'
// groups over two pages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "nrw/Report.h"

namespace nrw::testing {

using Values = std::vector<std::pair<std::string, std::string>>;

inline Values Joined(Values values, const Values& more) {
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

// `section` with each of `changes` in place of the value of that name, or added.
inline PrintedSection Changed(PrintedSection section, const Values& changes) {
  Values values = section.values.Pairs();
  for (const auto& [name, value] : changes) {
    auto found = values.begin();
    while (found != values.end() && found->first != name)
      ++found;
    if (found != values.end())
      found->second = value;
    else
      values.emplace_back(name, value);
  }
  section.values = values;
  return section;
}

inline Values RunValues() {
  return {{"pQuebra", "2"},
          {"pDataEmissao", "15/02/2026"},
          {"nrwPeriodoInicial", "2025-12"},
          {"nrwPeriodoFinal", "2026-01"},
          {"nrwMeses", "2"},
          {"nrwMes1", "2025-12"},
          {"nrwMes2", "2026-01"},
          {"nrwEmissao", "2026-02-15"},
          {"nrwFiltroEstab", "2"}};
}

// The group part of a line: company 1 "Ação; "Norte"", establishment 2.
inline Values GroupValues() {
  return {{"pEmpresaCabecalho", "0001-Ação; \"Norte\""},
          {"nrwEmpresa", "1"},
          {"nrwEmpresaNome", "Ação; \"Norte\""},
          {"nrwEstab", "2"},
          {"nrwEstabNome", "Filial Sul"}};
}

inline PrintedSection Line(int section, const Values& line) {
  return {1, section, Joined(Joined(RunValues(), GroupValues()), line)};
}

inline PrintedSection Heading(int section, const Values& values) {
  PrintedSection heading = Line(section, values);
  heading.pageHeading = true;
  return heading;
}

inline Document SmallReport() {
  const Values indicator = {{"C1", "Funcionários no Primeiro Dia do Mês"},
                            {"C2", "69,00"},
                            {"nrwLinha", "indicador"},
                            {"nrwTipo", "1"},
                            {"nrwMedida", "contagem"},
                            {"nrwV1", "69"},
                            {"nrwV2", ""}};
  Document document;
  document.pageCount = 1;
  document.sections = {
      // The page heading repeats the line about to print; it is not a line of its own.
      Heading(1, indicator),
      Heading(8,
              {{"R1", "Indicadores Econômicos e Sociais"}, {"R2", "dezembro"}, {"R3", "janeiro"}}),
      Heading(9, {}),
      Line(10, {{"C14", "    Filial: 0002-Filial Sul"}, {"nrwLinha", "grupo"}, {"nrwNivel", "2"}}),
      Line(11, indicator),
      Line(11, {{"C1", "INSS, \"empresa\"   "},
                {"C2", "1.287.974,64"},
                {"C3", "-0,50"},
                {"nrwLinha", "detalhe"},
                {"nrwTipo", "18"},
                {"nrwMedida", "moeda"},
                {"nrwV1", "1287974.64"},
                {"nrwV2", "-0.50"}}),
      Line(11, {{"C1", "Horas Faltas no Mês"},
                {"C3", "43:30"},
                {"nrwLinha", "indicador"},
                {"nrwTipo", "10"},
                {"nrwMedida", "horas"},
                {"nrwV1", ""},
                {"nrwV2", "43.5"}}),
      Line(10, {{"C14", "    Total da Filial: 0002-Filial Sul"},
                {"nrwLinha", "total"},
                {"nrwNivel", "2"}}),
      Line(10, {{"C14", "Total da Empresa: 0001-Ação"}, {"nrwLinha", "total"}, {"nrwNivel", "1"}}),
      Line(9, {}),
  };
  return document;
}

// A row of SmallReport's run with the period column: its printed text, plain figure and rule
// beside the values of the row.
inline PrintedSection TotalRow(const Values& row, const char* shown, const char* plain,
                               const char* rule, const Values& changes = {}) {
  return Changed(
      Changed(Line(11, row),
              {{"nrwColunaTotal", "1"}, {"C15", shown}, {"nrwTotal", plain}, {"nrwRegra", rule}}),
      changes);
}

// SmallReport's establishment with the period column, closed by its company's subtotal, and
// the grand total of the whole report: a company's subtotal carries the company's codes only,
// the whole report's none.
inline Document TotalsReport() {
  const Values run = {{"nrwColunaTotal", "1"}};
  const Values company = {{"nrwEstab", ""}, {"nrwEstabNome", ""}};
  const Values whole = {{"nrwEmpresa", ""},
                        {"nrwEmpresaNome", ""},
                        {"nrwEstab", ""},
                        {"nrwEstabNome", ""},
                        {"pEmpresaCabecalho", "Total Geral"}};
  const Values first = {{"C1", "Funcionários no Primeiro Dia do Mês"},
                        {"C2", "69,00"},
                        {"C3", "71,00"},
                        {"nrwLinha", "indicador"},
                        {"nrwTipo", "1"},
                        {"nrwMedida", "contagem"},
                        {"nrwV1", "69"},
                        {"nrwV2", "71"}};
  const Values admissions = {{"C1", "Admissões no Mês"}, {"C3", "3,00"},
                             {"nrwLinha", "indicador"},  {"nrwTipo", "2"},
                             {"nrwMedida", "contagem"},  {"nrwV2", "3"}};
  const Values turnover = {{"C1", "Taxa de Rotatividade (%)"},
                           {"C3", "2,11"},
                           {"nrwLinha", "indicador"},
                           {"nrwTipo", "23"},
                           {"nrwMedida", "taxa"},
                           {"nrwV2", "2.11"}};
  const Values sex = {{"C1", "Sexo - Feminino  "},
                      {"C2", "40"},
                      {"C3", "41"},
                      {"nrwLinha", "detalhe"},
                      {"nrwTipo", "5"},
                      {"nrwMedida", "contagem"},
                      {"nrwV1", "40"},
                      {"nrwV2", "41"}};
  // The changes that make a row a subtotal's.
  const auto subtotal = [](const char* linha, const char* level, const char* what,
                           const Values& group) {
    return Joined(group, {{"nrwLinha", linha}, {"nrwNivel", level}, {"nrwSubtotal", what}});
  };
  Document document;
  document.pageCount = 2;
  document.sections = {
      Changed(Heading(1, run), {}),
      Changed(Heading(8, {{"R1", "Indicadores Econômicos e Sociais"},
                          {"R2", "dezembro"},
                          {"R3", "janeiro"},
                          {"R14", "Total"}}),
              run),
      Changed(Heading(12, {{"R14", "Período"}}), run),
      Changed(Heading(13, {}), run),
      Changed(
          Line(10,
               {{"C14", "    Filial: 0002-Filial Sul"}, {"nrwLinha", "grupo"}, {"nrwNivel", "2"}}),
          run),
      TotalRow(first, "70,00", "70.00", "media:1,2"),
      TotalRow(admissions, "3,00", "3.00", "soma"),
      TotalRow(turnover, "4,29", "4.29", "razao:t2+t3/t1+t4*100"),
      TotalRow(sex, "40,50", "40.50", "media:1,2"),
      Changed(
          Line(10,
               {{"C14", "Total da Empresa: 0001-Ação"}, {"nrwLinha", "total"}, {"nrwNivel", "1"}}),
          run),
      TotalRow(first, "70,00", "70.00", "media:1,2", subtotal("subtotal", "1", "Empresa", company)),
      TotalRow(sex, "40,50", "40.50", "media:1,2",
               subtotal("subtotalDetalhe", "1", "Empresa", company)),
      Changed(Line(13, {}), run),
  };
  PrintedSection wholeHeading = Changed(Heading(1, run), whole);
  wholeHeading.page = 2;
  wholeHeading.pageEndAsked = true;
  document.sections.push_back(wholeHeading);
  PrintedSection wholeClosing =
      Changed(Line(10, {{"C14", "Total Geral"}, {"nrwLinha", "total"}, {"nrwNivel", "0"}}),
              Joined(run, whole));
  wholeClosing.page = 2;
  document.sections.push_back(wholeClosing);
  PrintedSection wholeRow =
      TotalRow(admissions, "3,00", "3.00", "soma", subtotal("subtotal", "0", "Geral", whole));
  wholeRow.page = 2;
  document.sections.push_back(wholeRow);
  return document;
}

// The values of every section of PagedReport: two months, a company filter, company 1 and
// the establishment `estab`.
inline Values PagedValues(const char* estab, const Values& more) {
  return Joined({{"pEmpresaCabecalho", "0001-Alfa"},
                 {"pDataEmissao", "15/01/2026"},
                 {"nrwMeses", "2"},
                 {"nrwMes1", "2024-12"},
                 {"nrwMes2", "2025-01"},
                 {"nrwFiltroEmpresa", "1-3"},
                 {"nrwEmpresa", "1"},
                 {"nrwEmpresaNome", "Alfa"},
                 {"nrwEstab", estab}},
                more);
}

inline PrintedSection PagedHeading(int page, bool asked, int section = 1) {
  PrintedSection s{page, section, PagedValues("1", {}), asked, true};
  if (section == 8)
    s.values = PagedValues("1", {{"R1", "Indicadores"}, {"R2", "dezembro"}, {"R3", "janeiro"}});
  return s;
}

inline PrintedSection PagedGroup(int page, const char* estab, const char* linha, const char* nivel,
                                 const char* text) {
  return {page, 10, PagedValues(estab, {{"C14", text}, {"nrwLinha", linha}, {"nrwNivel", nivel}})};
}

inline PrintedSection PagedRow(int page, const char* estab, const char* linha, const char* title,
                               const char* c2, const char* v1) {
  return {page, 11,
          PagedValues(estab, {{"C1", title},
                              {"C2", c2},
                              {"nrwLinha", linha},
                              {"nrwV1", v1},
                              {"nrwTipo", "2"},
                              {"nrwMedida", "contagem"}})};
}

// Two groups at level 2; the second begins on a page the run asked for.
inline Document PagedReport() {
  Document document;
  document.pageCount = 2;
  document.sections = {
      PagedHeading(1, false),
      PagedHeading(1, false, 8),
      PagedHeading(1, false, 9),
      PagedGroup(1, "1", "grupo", "2", "    Filial: 0001-Matriz"),
      {1, 9, PagedValues("1", {})},
      PagedRow(1, "1", "indicador", "Admissões no Mês", "1,00", "1.00"),
      PagedRow(1, "1", "detalhe", "Sexo - Feminino  ", "02", "2"),
      {1, 9, PagedValues("1", {})},
      PagedGroup(1, "1", "total", "2", "    Total da Filial: 0001-Matriz"),
      PagedGroup(1, "1", "total", "1", "Total da Empresa: 0001-Alfa"),
      {1, 9, PagedValues("1", {})},
      PagedHeading(2, true),
      PagedHeading(2, true, 8),
      PagedHeading(2, true, 9),
      PagedGroup(2, "2", "grupo", "2", "    Filial: 0002-Norte <b>&\"'"),
      PagedRow(2, "2", "indicador", "Admissões no Mês", "", ""),
      PagedGroup(2, "2", "total", "1", "Total da Empresa: 0001-Alfa"),
  };
  return document;
}

}  // namespace nrw::testing
