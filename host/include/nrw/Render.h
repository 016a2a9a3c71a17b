// Renderers of a printed document.
#pragma once

#include <ctime>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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
// The renderers below lay the report out by its structure: what each printed section is
// (page heading, group opening or closing, detail, breakdown, subtotal) and what to call
// the columns, the period, the filters and the author come from the report definition;
// what each line says comes from the machine values the run sets beside it (nrwLinha,
// nrwNivel, nrwTipo, nrwMedida, nrwV1..., the groups' codes and names), never from display
// texts. All four read them strictly and raise Exception when the definition declares no
// detail lines or a value breaks its contract (see render/ReportLines.h).

// A4 landscape PDF: page heading, title, period, filters and month heading on every page,
// the report's lines as a table. Raises Exception when the stream fails.
void RenderPdf(const Document& document, const ReportDefinition& definition,
               const PrintOptions& options, std::ostream& out);
// One self-contained HTML file (no external resource; a strict Content-Security-Policy),
// one table per run of groups under the same page heading, printable on A4 landscape.
void RenderHtml(const Document& document, const ReportDefinition& definition,
                const PrintOptions& options, std::ostream& out);

struct XlsxOptions {
  // The run's parameters, name and value as the form holds them, in form order.
  std::vector<std::pair<std::string, std::string>> parameters;
  std::time_t created = 0;  // creation time in the document properties
  LocaleSettings locale;    // month names and dates of the report sheet's heading
};
// An XLSX workbook: "Relatório" (the report as printed, grouped into outline levels),
// "Dados" (one row per group, line of figures and month, as an Excel table) and
// "Parâmetros", written to `out` (its sheets go through temporary files, not memory). Raises
// Exception when the workbook cannot be written.
void RenderXlsx(const Document& document, const ReportDefinition& definition,
                const XlsxOptions& options, std::ostream& out);
// The same workbook as bytes.
std::string RenderXlsx(const Document& document, const ReportDefinition& definition,
                       const XlsxOptions& options);

struct CsvOptions {
  std::string separator = ",";
  std::string decimalMark = ".";
  bool byteOrderMark = false;
  // The subtotals' rows too, with a last column saying what each totals (empty for the
  // others), as the workbook's sheet of them.
  bool subtotals = false;
  // ";" and "," with a UTF-8 byte order mark where the decimal separator is a comma
  // (pt-BR), "," and "." elsewhere.
  static CsvOptions ForLocale(const LocaleSettings& locale);
};
// The "Dados" rows as CSV (RFC 4180), written to `out` as they are made. Raises Exception
// for a separator that is empty, a quote or a line break, and when the stream fails.
void RenderCsv(const Document& document, const ReportDefinition& definition,
               const CsvOptions& options, std::ostream& out);

}  // namespace nrw
