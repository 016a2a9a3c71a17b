// Finding a report by name: beside nrw, or in the folders of NRW_PLUGIN_PATH and
// NRW_REPORT_PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "NrwProcess.h"

namespace nrwtest {
namespace {

namespace fs = std::filesystem;

// The report is copied under a new name, so it can only be found through the search paths. Each
// run then supplies one more of the two files.
TEST(Locations, PluginAndDefinitionFromTheSearchPaths) {
  const TemporaryFolder plugins, definitions;
  fs::copy_file(NRW_BIN_DIR "/kvrIndicadores.so", plugins.File("outro.so"));
  fs::copy_file(NRW_BIN_DIR "/reports/kvrIndicadores.json", definitions.File("outro.json"));

  const ProcessResult missing = RunNrw({"form", "--report", "outro"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("não foi possível encontrar o plug-in 'outro'"), std::string::npos)
      << missing.err;

  // The folder that does not exist is passed over and the next one searched. The plug-in is now
  // found, so the message moves on to the definition.
  const ProcessResult onlyPlugin =
      RunNrw({"form", "--report", "outro"}, {"NRW_PLUGIN_PATH=/nonexistent:" + plugins.Path()});
  EXPECT_EQ(onlyPlugin.status, 2);
  EXPECT_NE(onlyPlugin.err.find("não foi possível encontrar a definição do relatório 'outro'"),
            std::string::npos)
      << onlyPlugin.err;

  // The empty entries in front of the definitions folder do not end the search either.
  const ProcessResult found =
      RunNrw({"form", "--report", "outro"},
             {"NRW_PLUGIN_PATH=" + plugins.Path(), "NRW_REPORT_PATH=::" + definitions.Path()});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_NE(found.out.find("Faixa Etária Quantia Anos De [0] à [17]"), std::string::npos)
      << found.out;
}

}  // namespace
}  // namespace nrwtest
