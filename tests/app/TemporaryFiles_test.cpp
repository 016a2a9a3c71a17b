// The temporary files a forced end removes: those registered, with SQLite's companion files
// for a database, and no file once its entry is gone; an output's temporary file is
// registered for as long as it exists.
#include "app/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/OutputFile.h"
#include "support/TemporaryFolder.h"

namespace nrw::app {
namespace {

using nrwtest::TemporaryFolder;

void Touch(const std::string& path) {
  std::ofstream(path) << "x";
}

TEST(TemporaryFiles, AForcedEndRemovesWhatIsRegisteredAndNothingElse) {
  const TemporaryFolder folder;
  for (const char* name : {"report.tmp", "demo.tmp", "demo.tmp-journal", "demo.tmp-wal", "kept.txt",
                           "left.tmp", "report.tmp-journal"})
    Touch(folder.File(name));
  const TemporaryFileEntry report(folder.File("report.tmp"), false);
  const TemporaryFileEntry demo(folder.File("demo.tmp"), true);
  { const TemporaryFileEntry left(folder.File("left.tmp"), false); }
  RemoveTemporaryFiles();
  // A companion is SQLite's only for a database; another file's name-alike stays.
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{"kept.txt", "left.tmp", "report.tmp-journal"}));
}

TEST(TemporaryFiles, AnOutputsTemporaryFileIsRegisteredUntilItIsPutInPlace) {
  const TemporaryFolder folder;
  std::optional<OutputFile> output(std::in_place, folder.File("report.txt"));
  output->Stream() << "half";
  ASSERT_EQ(folder.Entries().size(), 1u);
  RemoveTemporaryFiles();
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{});

  OutputFile committed(folder.File("done.txt"));
  committed.Stream() << "whole";
  committed.Commit();
  output.reset();
  RemoveTemporaryFiles();
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"done.txt"});
}

}  // namespace
}  // namespace nrw::app
