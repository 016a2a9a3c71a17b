// A finished report in one of nrw's output formats (text, jsonl, pdf, html, xlsx, csv), as
// `nrw run --format` writes it and the web front end offers it for download. Dates, month
// names and separators follow the locale current on the calling thread.
#pragma once

#include <ostream>
#include <string>

#include "nrw/Report.h"

namespace nrw::app {

// `csvSeparator`: the field separator of csv (checked by the caller); empty: the locale's.
// `csvTotals`: csv holds the subtotals' rows too. Raises Exception when a renderer fails; an
// unknown format is written as text.
void RenderReport(const std::string& format, const TnrwReport& report, std::ostream& out,
                  const std::string& csvSeparator = {}, bool csvTotals = false);

}  // namespace nrw::app
