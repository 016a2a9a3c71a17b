// The statement times file: where it lives, and that whatever state it is in (missing,
// corrupt, a folder in its place, a cache folder that cannot be made) a run ends as usual
// with the same report and the same trace, and leaves a file it can read next time.
#include "app/StatementTimesFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/DemoDatabaseSuite.h"
#include "app/NrwProcess.h"
#include "app/TraceLines.h"
#include "support/ScopedEnvironment.h"

namespace nrwtest {
namespace {

namespace fs = std::filesystem;

TEST(StatementTimesFile, LivesInTheCacheFolderOfTheEnvironment) {
  const struct {
    const char* cache;
    const char* home;
    std::string path;
  } cases[] = {
      {"/srv/cache", "/home/ana", "/srv/cache/nrw/statement-times"},
      {nullptr, "/home/ana", "/home/ana/.cache/nrw/statement-times"},
      {"", "/home/ana", "/home/ana/.cache/nrw/statement-times"},
      {"relative/cache", "/home/ana", "/home/ana/.cache/nrw/statement-times"},
      {nullptr, nullptr, ""},
      {nullptr, "relative/home", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cache ? c.cache : "(unset)") + ", " + (c.home ? c.home : "(unset)"));
    const ScopedEnvironment cache("XDG_CACHE_HOME", c.cache);
    const ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(nrw::app::StatementTimesPath(), c.path);
  }
}

class StatementTimesRun : public DemoDatabaseSuite {
 protected:
  struct Output {
    std::string report;
    std::string trace;  // without its times and connections
  };

  // A level-3 run of 2025 with `cache` as XDG_CACHE_HOME.
  Output Run(const std::string& cache) {
    const std::string trace = Folder().File("trace.jsonl");
    const ProcessResult result =
        RunNrw({"run", "--db", Database(), "--today", "2026-01-15", "-p", "pQuebra=3", "-p",
                "pDataInicial=2025-01-01", "-p", "pDataFinal=2025-12-31", "--trace-sql", trace},
               {"XDG_CACHE_HOME=" + cache});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    return {result.out, WithoutTimes(ReadFile(trace))};
  }
};

// Every line "SHAPE SECONDS READSECONDS", as the next run reads it.
void ExpectReadable(const std::string& path) {
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  const std::regex line("[0-9a-f]+ [0-9.e+-]+ [0-9.e+-]+");
  int lines = 0;
  for (std::string text; std::getline(in, text); ++lines)
    EXPECT_TRUE(std::regex_match(text, line)) << text;
  EXPECT_GT(lines, 0);
}

TEST_F(StatementTimesRun, NoStateOfTheFileFailsARunOrChangesItsReportOrTrace) {
  const std::string fresh = Folder().File("fresh-cache");
  const Output first = Run(fresh);
  ASSERT_FALSE(first.report.empty());
  ASSERT_FALSE(first.trace.empty());
  const std::string written = fresh + "/nrw/statement-times";
  ExpectReadable(written);
  EXPECT_EQ(fs::status(fresh + "/nrw").permissions() & fs::perms::all, fs::perms::owner_all);

  // The same cache again: the statements start in the order of the times it learnt.
  {
    SCOPED_TRACE("the times of the first run");
    const Output again = Run(fresh);
    EXPECT_EQ(again.report, first.report);
    EXPECT_EQ(again.trace, first.trace);
  }

  const std::string corrupt = Folder().File("corrupt-cache");
  fs::create_directories(corrupt + "/nrw");
  {
    std::ofstream out(corrupt + "/nrw/statement-times", std::ios::binary);
    out << "not a line\n"
        << std::string("\0\xff\x01 9 9\n", 8) << "ffff -1 2\n"
        << "ffffffffffffffffffffffff 1 1\n"
        << "abc 1e999 1\n"
        << "abc 1e300 1e300\n"
        << std::string(100000, '7') << "\n"
        << "abc 1";
  }
  const std::string folderInPlace = Folder().File("folder-cache");
  fs::create_directories(folderInPlace + "/nrw/statement-times");
  const std::string notAFolder = Folder().File("file-cache");
  std::ofstream(notAFolder) << "a file where the cache folder should be\n";

  const struct {
    const char* what;
    std::string cache;
  } cases[] = {
      {"corrupt lines", corrupt},
      {"a folder in the file's place", folderInPlace},
      {"a cache folder that cannot be made", notAFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Output output = Run(c.cache);
    EXPECT_EQ(output.report, first.report);
    EXPECT_EQ(output.trace, first.trace);
  }
  // The corrupt file was replaced by the run's own times.
  ExpectReadable(corrupt + "/nrw/statement-times");
  EXPECT_TRUE(fs::is_directory(folderInPlace + "/nrw/statement-times"));
}

}  // namespace
}  // namespace nrwtest
