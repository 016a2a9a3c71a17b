// The loader refuses a module built against another host interface version, or one that
// does not say which it was built for, with a message in the program's language, before
// calling anything in it (the test modules abort when called).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "NrwProcess.h"
#include "nrw/PluginInterface.h"

namespace nrwtest {
namespace {

namespace fs = std::filesystem;

TEST(PluginInterface, AModuleOfAnotherVersionOrOfNoneIsRefusedInEitherLanguage) {
  const std::string next = std::to_string(nrw::kPluginInterfaceVersion + 1);
  const std::string mine = std::to_string(nrw::kPluginInterfaceVersion);
  const struct {
    std::string module, locale, message;
  } cases[] = {
      {"module_next_interface.so", "pt-BR",
       "foi feito para a versão " + next + " da interface do host, e este nrw tem a versão " +
           mine + "; recompile-o para este nrw"},
      {"module_next_interface.so", "en-US",
       "was built for host interface version " + next + ", and this nrw has version " + mine +
           "; rebuild it against this nrw"},
      {"module_without_interface.so", "pt-BR",
       "não diz para qual interface do host foi feito (não exporta nrwPluginInterface)"},
      {"module_without_interface.so", "en-US",
       "does not say which host interface it was built for (it has no export "
       "nrwPluginInterface)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module + " " + c.locale);
    const TemporaryFolder plugins, definitions;
    fs::copy_file(std::string(NRW_TEST_MODULE_DIR "/") + c.module, plugins.File("outro.so"));
    fs::copy_file(NRW_BIN_DIR "/reports/kvrIndicadores.json", definitions.File("outro.json"));
    const ProcessResult result =
        RunNrw({"form", "--report", "outro", "--locale", c.locale},
               {"NRW_PLUGIN_PATH=" + plugins.Path(), "NRW_REPORT_PATH=" + definitions.Path()});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(plugins.File("outro.so")), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace nrwtest
