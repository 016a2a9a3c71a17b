// A finished report written in nrw's formats: what reaches the output stream, and when.
#include "app/ReportOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <streambuf>
#include <string>

#include "support/ReportFixture.h"

namespace nrw::app {
namespace {

// Counts what is written and remembers the largest piece handed over at once.
class WriteRecorder : public std::streambuf {
 public:
  size_t total = 0;
  size_t largest = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    Note(static_cast<size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    Note(1);
    return traits_type::not_eof(c);
  }

 private:
  void Note(size_t count) {
    total += count;
    largest = std::max(largest, count);
  }
};

// Every CSV row repeats its group's names: with a long company name the file is many times
// the document, so it must go out as it is made rather than be built whole first.
TEST(ReportOutput, CsvGoesToTheStreamAsItIsWritten) {
  const auto report = nrwtest::MakeReport();
  TnpqPowerParam& params = report->GetParams();
  params.SetValues("nrwMeses", "12");
  for (int k = 1; k <= 12; ++k)
    params.SetValues("nrwMes" + std::to_string(k),
                     "2025-" + std::string(k < 10 ? "0" : "") + std::to_string(k));
  const std::string name(200'000, 'n');
  params.SetValues("nrwLinha", "indicador");
  params.SetValues("nrwEmpresa", "1");
  params.SetValues("nrwEmpresaNome", name);
  params.SetValues("nrwMedida", "contagem");
  for (int type = 1; type <= 4; ++type) {
    params.SetValues("nrwTipo", std::to_string(type));
    params.SetValues("nrwTitulo", "Linha " + std::to_string(type));
    params.SetValues("nrwV1", std::to_string(type));
    report->PrintSection(11);
  }

  WriteRecorder recorder;
  std::ostream out(&recorder);
  RenderReport("csv", *report, out);

  EXPECT_GT(recorder.total, 48 * name.size());  // 4 lines of 12 months
  EXPECT_LT(recorder.largest, 4 * name.size());
}

}  // namespace
}  // namespace nrw::app
