// Atomic output files: the destination appears only on Commit, and nothing is left behind
// otherwise.
#include "app/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "NrwProcess.h"
#include "app/UsageError.h"

namespace nrw::app {
namespace {

using nrwtest::ReadFile;
using nrwtest::TemporaryFolder;

TEST(OutputFile, AppearsOnlyWhenCommitted) {
  const TemporaryFolder folder;
  const std::string path = folder.File("report.txt");
  {
    OutputFile file(path);
    file.Stream() << "line 1\n";
    EXPECT_EQ(folder.Entries().size(), 1u);  // the temporary file only
    EXPECT_FALSE(std::ifstream(path).good());
    file.Commit();
  }
  EXPECT_EQ(ReadFile(path), "line 1\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"report.txt"});
}

TEST(OutputFile, UncommittedLeavesNothingAndKeepsAnOldFile) {
  const TemporaryFolder folder;
  const std::string path = folder.File("report.txt");
  std::ofstream(path) << "previous run\n";
  {
    OutputFile file(path);
    file.Stream() << "half a report";
  }
  EXPECT_EQ(ReadFile(path), "previous run\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"report.txt"});
}

TEST(OutputFile, CommittedFileGetsTheUsualPermissions) {
  const TemporaryFolder folder;
  const std::string path = folder.File("report.txt");
  const mode_t mask = umask(022);
  {
    OutputFile file(path);
    file.Commit();
  }
  umask(mask);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(OutputFile, CheckWritableRefusesMissingFolderAndFolders) {
  const TemporaryFolder folder;
  EXPECT_NO_THROW(OutputFile::CheckWritable(folder.File("new.txt")));
  EXPECT_THROW(OutputFile::CheckWritable(folder.File("missing/new.txt")), UsageError);
  EXPECT_THROW(OutputFile::CheckWritable(folder.Path()), UsageError);
  EXPECT_THROW(OutputFile::CheckWritable(""), UsageError);
}

TEST(OutputFile, MissingFolderRaises) {
  const TemporaryFolder folder;
  EXPECT_THROW(OutputFile(folder.File("missing/new.txt")), Exception);
}

}  // namespace
}  // namespace nrw::app
