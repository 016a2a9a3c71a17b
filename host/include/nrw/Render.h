// Renderers of a printed document.
#pragma once

#include <ostream>
#include <string>

#include "nrw/Locale.h"
#include "nrw/Report.h"

namespace nrw {

// Fixed-width text, one page after another, laid out by the sections of the definition.
void RenderText(const Document& document, const ReportDefinition& definition, std::ostream& out);
// One JSON object per printed section: {"page":P,"section":S,"values":{...}}.
void RenderJsonl(const Document& document, std::ostream& out);

// What the printable renderers need beyond the document.
struct PrintOptions {
  // BCP 47 tag of the locale the values were written in ("pt-BR"): the HTML's lang.
  std::string language = "pt-BR";
  // When the file was made, ISO 8601 ("2026-01-15T10:30:00Z"): the PDF's creation date.
  // Left out of the file when empty.
  std::string created;
};
// A4 landscape PDF: page heading, title, period, filters and month heading on every page,
// the report's lines as a table. Raises Exception when the stream fails.
void RenderPdf(const Document& document, const ReportDefinition& definition,
               const PrintOptions& options, std::ostream& out);
// One self-contained HTML file (no external resource; a strict Content-Security-Policy),
// one table per run of groups under the same page heading, printable on A4 landscape.
void RenderHtml(const Document& document, const ReportDefinition& definition,
                const PrintOptions& options, std::ostream& out);

}  // namespace nrw
