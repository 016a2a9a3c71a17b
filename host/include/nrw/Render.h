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
// A4 landscape PDF: page heading, title, period, filters and month heading on every page,
// the report's lines as a table. Raises Exception when the stream fails.
void RenderPdf(const Document& document, const ReportDefinition& definition,
               const PrintOptions& options, std::ostream& out);
// One self-contained HTML file (no external resource; a strict Content-Security-Policy),
// one table per run of groups under the same page heading, printable on A4 landscape.
void RenderHtml(const Document& document, const ReportDefinition& definition,
                const PrintOptions& options, std::ostream& out);

// The report as data. Both read the machine values the run sets on every report line
// (nrwLinha, nrwEmpresa, nrwTipo, nrwMedida, nrwV1.., nrwMes1..), never the display texts,
// and raise Exception when those values break their contract.

struct XlsxOptions {
  // The run's parameters, name and value as the form holds them, in form order.
  std::vector<std::pair<std::string, std::string>> parameters;
  std::time_t created = 0;  // creation time in the document properties
  LocaleSettings locale;    // month names and dates of the report sheet's heading
};
// An XLSX workbook: "Relatório" (the report as printed, grouped into outline levels),
// "Dados" (one row per group, indicator line and month, as an Excel table) and
// "Parâmetros". Raises Exception when the workbook cannot be written.
std::string RenderXlsx(const Document& document, const ReportDefinition& definition,
                       const XlsxOptions& options);

struct CsvOptions {
  std::string separator = ",";
  std::string decimalMark = ".";
  bool byteOrderMark = false;
  // ";" and "," with a UTF-8 byte order mark where the decimal separator is a comma
  // (pt-BR), "," and "." elsewhere.
  static CsvOptions ForLocale(const LocaleSettings& locale);
};
// The "Dados" rows as CSV (RFC 4180), written to `out` as they are made. Raises Exception
// for a separator that is empty, a quote or a line break, and when the stream fails.
void RenderCsv(const Document& document, const CsvOptions& options, std::ostream& out);

}  // namespace nrw
