// Choosing the renderer of a format and the options it takes from the run.
#include "app/ReportOutput.h"

#include <chrono>
#include <ctime>

#include <fmt/chrono.h>

#include "nrw/Locale.h"
#include "nrw/Render.h"

namespace nrw::app {
namespace {

// The moment the printable files say they were made, in UTC.
std::string CreatedNow() {
  // Cut to whole seconds, since %S would otherwise print a fraction. The literal Z holds because
  // system_clock counts in UTC.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", now);
}

}  // namespace

// Picks the renderer by the format's name. The two CSV arguments have no effect on other formats,
// and the language or locale comes from the current locale, which must be set beforehand.
void RenderReport(const std::string& format, const TnrwReport& report, std::ostream& out,
                  const std::string& csvSeparator, bool csvTotals) {
  const Document& document = report.GetDocument();
  if (format == "jsonl") {
    RenderJsonl(document, out);
  } else if (format == "pdf" || format == "html") {
    PrintOptions print;
    print.language = CurrentLocale().tag;
    print.created = CreatedNow();
    if (format == "pdf")
      RenderPdf(document, report.Definition(), print, out);
    else
      RenderHtml(document, report.Definition(), print, out);
  } else if (format == "xlsx") {
    XlsxOptions xlsx;
    for (const auto& item : report.GetParams().Items())
      xlsx.parameters.emplace_back(item->Name(), item->AsString());
    xlsx.created = std::time(nullptr);
    xlsx.locale = CurrentLocale();
    RenderXlsx(document, report.Definition(), xlsx, out);
  } else if (format == "csv") {
    CsvOptions csv = CsvOptions::ForLocale(CurrentLocale());
    // An empty separator means none was chosen, and the locale's own stays.
    if (!csvSeparator.empty())
      csv.separator = csvSeparator;
    csv.subtotals = csvTotals;
    RenderCsv(document, report.Definition(), csv, out);
  } else {
    // Any name not matched above ends here as plain text, without an error.
    RenderText(document, report.Definition(), out);
  }
}

}  // namespace nrw::app
