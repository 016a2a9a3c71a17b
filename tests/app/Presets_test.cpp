// Preset files: where they live, which names are taken, what a file must hold, and
// `nrw run --preset` starting from a preset's values.
#include "app/Presets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "NrwProcess.h"
#include "app/TraceLines.h"
#include "app/UsageError.h"
#include "support/FixtureDatabase.h"
#include "support/ScopedEnvironment.h"

namespace nrw::app {
namespace {

using nrwtest::ScopedEnvironment;
using nrwtest::TemporaryFolder;

// Works on PresetStore directly over temporary folders, then on the nrw program as a child
// process. The two meet only in the files: a test saves under nrw/presets of its folder, and the
// process finds that preset because its XDG_CONFIG_HOME names the same folder, so both paths must
// agree. A preset that cannot be used shows as UsageError in the store's own tests and as exit
// status 2 with a Portuguese message from the program.
TEST(Presets, FolderFollowsXdgConfigHome) {
  {
    const ScopedEnvironment config("XDG_CONFIG_HOME", "/srv/config");
    EXPECT_EQ(PresetStore::FromEnvironment().Folder(), "/srv/config/nrw/presets");
  }
  const ScopedEnvironment home("HOME", "/home/ana");
  // A null, an empty and a relative value all fall back to .config under HOME. The cast gives the
  // list one element type, which a bare nullptr beside string literals would not.
  for (const char* config : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    const ScopedEnvironment unset("XDG_CONFIG_HOME", config);
    EXPECT_EQ(PresetStore::FromEnvironment().Folder(), "/home/ana/.config/nrw/presets");
  }
}

TEST(Presets, SavedPresetsLoadAsTheyWereAndBadOnesAreRefused) {
  TemporaryFolder folder;
  const PresetStore store(folder.File("nrw/presets"));
  // A store in which nothing was saved lists no names rather than throwing.
  EXPECT_TRUE(store.Names().empty());
  // The quotes, semicolon and angle brackets in the last value must come back unchanged from the
  // JSON file.
  const Preset preset{
      "kvrIndicadores",
      {{"pQuebra", "2"}, {"pDataInicial", "2024-01-01"}, {"pCodigoEmpresa", "\"1\";<2>"}}};
  store.Save("b-anual", preset);
  store.Save("a_mensal", Preset{"kvrIndicadores", {}});
  store.Save("b-anual", preset);  // saved again over itself
  // Saved b, a, b, listed a, b: the names are sorted, have no .json ending, and a second save
  // replaces the first.
  EXPECT_EQ(store.Names(), (std::vector<std::string>{"a_mensal", "b-anual"}));
  const Preset loaded = store.Load("b-anual");
  EXPECT_EQ(loaded.report, preset.report);
  EXPECT_EQ(loaded.parameters, preset.parameters);

  // Refused for their form, even where a file could be reached: "../b-anual" leaves the folder and
  // "b-anual.json" carries the ending the store adds itself.
  for (const char* name : {"", "../b-anual", "b-anual.json", "x/y", "com espaço", "ç"})
    EXPECT_THROW(store.Load(name), UsageError) << name;
  EXPECT_THROW(store.Load("missing"), UsageError);
  // In turn: no JSON, JSON that is no object, a report that is no string, and a parameter value
  // that is no string.
  for (const char* content : {"not json", "[]", "{\"report\": 1, \"parameters\": {}}",
                              "{\"report\": \"r\", \"parameters\": {\"p\": 2}}"}) {
    // The unnamed stream closes at the end of this statement, so the content is on disk before
    // Load reads it. Each round truncates the file of the round before.
    std::ofstream(folder.File("nrw/presets/broken.json")) << content;
    EXPECT_THROW(store.Load("broken"), UsageError) << content;
  }
}

TEST(Presets, RunStartsFromAPresetAndTheParametersComeAfterIt) {
  TemporaryFolder config;
  const PresetStore store(config.File("nrw/presets"));
  store.Save(
      "tres",
      Preset{"kvrIndicadores",
             {{"pQuebra", "3"}, {"pDataInicial", "2024-01-01"}, {"pDataFinal", "2024-03-01"}}});
  // Save takes this pair although 30 is above 20; the run is what checks it.
  store.Save("errado", Preset{"kvrIndicadores", {{"pFaixaId1", "30"}, {"pFaixaId2", "20"}}});
  store.Save("outro", Preset{"outroRelatorio", {}});
  nrwtest::FixtureDatabase database;
  const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + config.Path()};
  // The fixed --today keeps the runs independent of the calendar. Each run writes the same
  // report.txt, so only statuses, messages and the separately named traces are compared.
  const auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = {"run",        "--db", database.Path(),          "--today",
                                          "2025-06-01", "-o",   config.File("report.txt")};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return nrwtest::RunNrw(arguments, environment);
  };
  // The statements of a run show its grouping level and its period.
  const auto fromPreset = run({"--preset", "tres", "--trace-sql", config.File("preset.jsonl")});
  // The same three values typed by hand, with day first: 01/03/2024 is the preset's 2024-03-01.
  const auto fromParameters =
      run({"-p", "pQuebra=3", "-p", "pDataInicial=01/01/2024", "-p", "pDataFinal=01/03/2024",
           "--trace-sql", config.File("parameters.jsonl")});
  EXPECT_EQ(fromPreset.status, 0) << fromPreset.err;
  EXPECT_EQ(fromParameters.status, 0) << fromParameters.err;
  const std::string trace = nrwtest::ReadFile(config.File("preset.jsonl"));
  EXPECT_NE(trace.find("ClassifOrgan"), std::string::npos);
  // The final date 2024-03-01 reaches the statements as the end of its month.
  EXPECT_NE(trace.find("2024-03-31"), std::string::npos);
  EXPECT_EQ(nrwtest::WithoutTimes(trace),
            nrwtest::WithoutTimes(nrwtest::ReadFile(config.File("parameters.jsonl"))));

  // The later -p values replace both of the preset's, so 10 and 17 are checked instead of 30 and
  // 20.
  const auto overridden = run({"--preset", "errado", "-p", "pFaixaId1=10", "-p", "pFaixaId2=17"});
  EXPECT_EQ(overridden.status, 0) << overridden.err;
  const auto refused = run({"--preset", "errado"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("A Faixa Etária 1 não pode ser superior a Faixa 2!"),
            std::string::npos);
  // Never saved, a name that is a path, and a preset saved for another report.
  for (const char* name : {"nenhum", "../tres", "outro"}) {
    const auto missing = run({"--preset", name});
    EXPECT_EQ(missing.status, 2) << name;
    EXPECT_NE(missing.err.find("predefinição"), std::string::npos) << missing.err;
  }
}

TEST(Presets, APresetThatCannotBeReadSaysSoWithTheReason) {
  TemporaryFolder config;
  const PresetStore store(config.File("nrw/presets"));
  // The content is valid, so the read itself is all that can fail.
  store.Save("fechado", Preset{"kvrIndicadores", {{"pQuebra", "2"}}});
  nrwtest::FixtureDatabase database;
  // Root reads every file; without the capabilities that let it, root is refused like
  // anyone else.
  const nrwtest::ProcessResult result = nrwtest::RunShell(
      "chmod 000 nrw/presets/fechado.json\n"
      "drop=()\n"
      "if [ \"$(id -u)\" = 0 ]; then\n"
      "  caps=-dac_override,-dac_read_search\n"
      "  drop=(setpriv --inh-caps=$caps --bounding-set=$caps)\n"
      "fi\n"
      "XDG_CONFIG_HOME=$PWD \"${drop[@]}\" \"$NRW\" run --db " +
          database.Path() + " --preset fechado",
      config.Path());
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_NE(result.err.find("não foi possível ler a predefinição 'fechado'"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("Permissão negada"), std::string::npos) << result.err;
  // A file that could not be read must not be reported as one with bad content.
  EXPECT_EQ(result.err.find("não é válida"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace nrw::app
