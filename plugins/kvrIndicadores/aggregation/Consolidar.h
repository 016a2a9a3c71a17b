// Consolidar: a work table of the grouping level summed into a coarser level, the tables a
// subtotal prints from. The rows of each coarser group, type and extra field (Sexo, Faixa,
// Desc) add up month by month, as the coarser level's own aggregation would have added the
// statement rows; level 0 has no key fields: its table holds the whole run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "nrw/ClientDataSet.h"

namespace agregacao {

// `AOrigem`: a month-column table (key fields of level `ADe`, then its own fields) of the
// four structures. The new table has the key fields of level `APara` (0 to `ADe`), then the
// other fields of `AOrigem` as they are, and is indexed on its key followed by `AIndice`
// (";Tipo", ";Faixa;Tipo"...). `AExtra` names the field that tells rows of one group and type
// apart (nullptr: none). `ATipo` gives the type a row of type t is summed under, 0 to leave
// it out. Months without a value in any row stay empty.
std::unique_ptr<nrw::TnClientDataSet> Consolidar(nrw::TnClientDataSet& AOrigem, int ADe, int APara,
                                                 const std::string& AIndice, const char* AExtra,
                                                 const std::function<int(int ATipo)>& ATipo);

}  // namespace agregacao
