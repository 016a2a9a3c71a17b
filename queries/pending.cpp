// Placeholder until the statement texts land; removed by them.
#include "nrw/Exception.h"
#include "plugin/kvrIndicadores.h"

namespace {
[[noreturn]] void NotBuilt(const char* what) {
  throw nrw::Exception(std::string(what) + ": not built yet");
}
}  // namespace

void TkvrIndicadores::MontarSQLs(const std::string&, const std::string&, const std::string&,
                                 nrw::TDateTime, nrw::TDateTime) {
  NotBuilt("MontarSQLs");
}
