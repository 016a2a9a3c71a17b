// Renderers of a printed document.
#pragma once

#include <ostream>

#include "nrw/Locale.h"
#include "nrw/Report.h"

namespace nrw {

// Fixed-width text, one page after another, laid out by the sections of the definition.
void RenderText(const Document& document, const ReportDefinition& definition, std::ostream& out);
// One JSON object per printed section: {"page":P,"section":S,"values":{...}}.
void RenderJsonl(const Document& document, std::ostream& out);

}  // namespace nrw
