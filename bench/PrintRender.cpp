// Time and memory of the printable renderers beyond the run: runs the report once on a
// database as `nrw run` does (one read transaction), then renders the finished document
// as text, PDF and HTML, each RUNS times into memory, and prints the median wall time of
// each and the peak resident memory after the run and after all rendering.
//
//   PrintRender DB [-p NAME=VALUE]...        (RUNS=3 by default)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ReportForm.h"
#include "nrw/Connection.h"
#include "nrw/Render.h"

namespace {

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double MedianSeconds(int runs, const std::function<size_t()>& render, size_t& bytes) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    bytes = render();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: PrintRender DB [-p NAME=VALUE]...\n";
    return 2;
  }
  const char* runsText = std::getenv("RUNS");
  const int runs = runsText != nullptr ? std::max(1, std::atoi(runsText)) : 3;
  nrw::app::FormOptions form;
  for (int i = 2; i + 1 < argc; i += 2)
    form.parameters.emplace_back(argv[i + 1]);
  try {
    nrw::app::PreparedReport prepared = nrw::app::PrepareReport(form);
    const auto connection = nrw::OpenSqlite(argv[1]);
    nrw::SetDefaultConnection(connection.get());
    const auto runStart = std::chrono::steady_clock::now();
    connection->BeginRead();
    prepared.plugin->Imprimir(*prepared.report);
    connection->EndRead();
    const double runSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    nrw::SetDefaultConnection(nullptr);
    const double afterRun = PeakMiB();

    const nrw::TnrwReport& report = *prepared.report;
    const nrw::PrintOptions print;
    const std::pair<const char*, std::function<void(std::ostream&)>> formats[] = {
        {"text",
         [&](std::ostream& o) { RenderText(report.GetDocument(), report.Definition(), o); }},
        {"pdf",
         [&](std::ostream& o) { RenderPdf(report.GetDocument(), report.Definition(), print, o); }},
        {"html",
         [&](std::ostream& o) { RenderHtml(report.GetDocument(), report.Definition(), print, o); }},
    };
    std::cout << "run: " << runSeconds << " s, " << report.GetDocument().sections.size()
              << " sections, " << report.GetDocument().pageCount << " pages, peak " << afterRun
              << " MiB\n";
    for (const auto& [name, render] : formats) {
      size_t bytes = 0;
      const double seconds = MedianSeconds(
          runs,
          [&] {
            std::ostringstream out;
            render(out);
            return out.str().size();
          },
          bytes);
      std::cout << name << ": " << seconds << " s, " << bytes / 1024 << " KiB, peak " << PeakMiB()
                << " MiB\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "PrintRender: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
