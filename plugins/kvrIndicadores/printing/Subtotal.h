// The work tables of one level of subtotals: the run's tables summed into a coarser level
// (2 establishments, 1 companies, 0 the whole run), and which of that level's groups print
// one: those of two members or more, since a group of one would repeat the lines above it.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <utility>

#include "nrw/ClientDataSet.h"

namespace kvrSubtotais {

struct TSubtotal {
  int nivel = 0;
  // nrwSubtotal of its lines: "Filial", "Empresa" or "Geral".
  const char* rotulo = "";
  std::unique_ptr<nrw::TnClientDataSet> principal, transferencias, sexo, faixasid, faixasSal,
      custos, partes;
  // The groups that print, as (company, establishment), 0 for a part the level lacks.
  std::set<std::pair<int, int>> imprimem;
  // Level 0: the calendar months (January first) in which any company of the run has a
  // payroll calculated.
  std::array<bool, 12> mesesComFolha{};
};

}  // namespace kvrSubtotais
