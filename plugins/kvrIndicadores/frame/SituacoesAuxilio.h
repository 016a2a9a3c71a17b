// The item 'pSituacoesAuxilio' ("Situações de Auxílio Doença/Acidente"): the kinds of
// situation (Situacao.TipoSit) whose open leaves the corrected figures count as sick leaves
// and work accidents, two-character codes separated by ';' ("01;03"). One rule for the
// form's check and the run's reading. The codes never reach a statement: the run tells the
// kinds apart in the rows it reads.
#pragma once

#include <string>
#include <vector>

#include "nrw/Report.h"

namespace kvrSituacoes {

inline constexpr const char* kItem = "pSituacoesAuxilio";
// The item's default: work accident and sick leave. A report definition without the item
// (one made before it) counts these.
inline constexpr const char* kPadrao = "01;03";

// The codes of `ATexto`, in order, blanks around each ignored. Raises EnParam bound to the
// item of `AParams` for an empty text, an empty item or a code that is not two letters or
// digits.
std::vector<std::string> LerTiposSit(nrw::TnpqPowerParam& AParams, const std::string& ATexto);

}  // namespace kvrSituacoes
