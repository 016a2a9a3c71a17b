// The XLSX and CSV renderers on the document of a real run: the run's JSON Lines trace
// (nrw run --format jsonl) is read back into a document once, then each renderer turns it
// into bytes as nrw does after the run.
//
//   Sheets_bench TRACE.jsonl DEFINITION.json [benchmark options]
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "nrw/Render.h"

namespace {

// Both globals are filled once by main before the benchmarks run, so loading the files stays out
// of the measured time.
nrw::Document g_document;
nrw::ReportDefinition g_definition;

// Each line must be one whole JSON object; a blank or broken line makes parse throw, which main
// turns into status 1.
nrw::Document ReadTrace(const std::string& path) {
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  nrw::Document document;
  for (std::string line; std::getline(in, line);) {
    // ordered_json keeps the values in the order they have on the line, where plain json would
    // sort them by name and change the order of the numbers below.
    const nlohmann::ordered_json section = nlohmann::ordered_json::parse(line);
    nrw::PrintedSection printed{section["page"], section["section"], {}};
    std::vector<uint32_t> numbers;
    // The section stores only the numbers that Intern returns for its name and text pairs, so it
    // needs the document's value table to be read. A value that is not a JSON string throws here.
    for (const auto& [name, value] : section["values"].items())
      numbers.push_back(document.values->Intern(name, value.get<std::string>()));
    printed.values = nrw::SectionValues(document.values, std::move(numbers));
    // The page count is the highest page seen, so sections on pages 1, 3 and 2 give 3.
    document.pageCount = std::max(document.pageCount, printed.page);
    document.sections.push_back(std::move(printed));
  }
  return document;
}

void Xlsx(benchmark::State& state) {
  nrw::XlsxOptions options;
  options.locale = nrw::LocaleSettings::FromTag("pt-BR");
  size_t bytes = 0;
  for (auto _ : state)
    bytes = nrw::RenderXlsx(g_document, g_definition, options).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}

void Csv(benchmark::State& state) {
  const nrw::CsvOptions options = nrw::CsvOptions::ForLocale(nrw::LocaleSettings::FromTag("pt-BR"));
  size_t bytes = 0;
  for (auto _ : state) {
    // A new stream per iteration keeps the output from piling up; its construction and the copy
    // made by str() are part of the measured time.
    std::ostringstream out;
    nrw::RenderCsv(g_document, g_definition, options, out);
    bytes = out.str().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(Xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(Csv)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TRACE.jsonl DEFINITION.json [benchmark options]\n", argv[0]);
    return 2;
  }
  try {
    g_document = ReadTrace(argv[1]);
    g_definition = nrw::ReportDefinition::Load(argv[2], nrw::Today());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "%zu sections\n", g_document.sections.size());
  // The program name moves to slot 2 so that the library sees a normal command line: {prog, trace,
  // definition, option} with argc 4 becomes {prog, option} with argc 2.
  argv[2] = argv[0];
  argv += 2;
  argc -= 2;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
