// Output files: a regular destination appears only on Commit, and nothing is left behind
// otherwise; a socket is written in place; a failed write is reported with its reason and
// keeps every output of the group from being put in place.
#include "app/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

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
    // One entry, yet the destination cannot be opened: the data sit under another name until
    // Commit.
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
    // Leaves the scope without Commit, so the destructor has to drop the new data.
    OutputFile file(path);
    file.Stream() << "half a report";
  }
  EXPECT_EQ(ReadFile(path), "previous run\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"report.txt"});
}

TEST(OutputFile, NewFilesGetTheUsualPermissionsExistingOnesKeepTheirs) {
  // A new file gets 0666 without the bits of the umask: 022 gives 0644, 077 gives 0600, 002 gives
  // 0664. An existing file's mode wins over the umask, and a read-only 0444 file is replaced and
  // stays read-only.
  const struct {
    mode_t umask;
    int existing;  // mode of an existing file, -1 for none
    mode_t expected;
  } cases[] = {{022, -1, 0644},   {077, -1, 0600},   {002, -1, 0664},
               {022, 0600, 0600}, {077, 0664, 0664}, {022, 0444, 0444}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.umask << " " << c.existing);
    const TemporaryFolder folder;
    const std::string path = folder.File("report.txt");
    if (c.existing >= 0) {
      std::ofstream(path) << "old";
      // Set explicitly, because the mode ofstream creates the file with depends on the umask of
      // the test run.
      chmod(path.c_str(), static_cast<mode_t>(c.existing));
    }
    // The umask belongs to the whole process. It is put back before the assertions, so a failing
    // one cannot leave it changed for later tests.
    const mode_t mask = umask(c.umask);
    {
      OutputFile file(path);
      file.Stream() << "new";
      file.Commit();
    }
    umask(mask);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode carries as well.
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    EXPECT_EQ(ReadFile(path), "new");
  }
}

TEST(OutputFile, ByNameTheDataGoToATemporaryFileUntilCommitted) {
  const TemporaryFolder folder;
  const std::string path = folder.File("payroll.db");
  {
    // ByName is for writers that open the file themselves: they are given WritePath() instead of
    // Stream().
    OutputFile file(path, OutputFile::ByName{});
    std::ofstream(file.WritePath()) << "half";
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
  {
    OutputFile file(path, OutputFile::ByName{});
    std::ofstream(file.WritePath()) << "whole";
    file.Commit();
  }
  EXPECT_EQ(ReadFile(path), "whole");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"payroll.db"});
}

TEST(OutputFile, ASocketIsWrittenInPlace) {
  const TemporaryFolder folder;
  const std::string path = folder.File("report.sock");
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  // Binding creates the socket's entry in the folder. These assertions come before the thread
  // starts, since returning with a thread not yet joined would end the program.
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(server, 1), 0);
  std::string received;
  // Someone has to read while the report is written: 200000 bytes may be more than the socket
  // buffers, and the writer would then block.
  std::thread reader([&] {
    const int peer = accept(server, nullptr, nullptr);
    char chunk[4096];
    for (ssize_t got; (got = read(peer, chunk, sizeof chunk)) > 0;)
      received.append(chunk, static_cast<size_t>(got));
    close(peer);
  });
  const std::string report(200000, 'r');
  {
    OutputFile file(path);
    EXPECT_EQ(file.TargetKind(), OutputFile::Kind::InPlace);
    file.Stream() << report;
    file.Commit();
  }
  // The loop in the reader ends when read returns 0, that is, once the other side is closed. The
  // OutputFile must therefore be gone before the join.
  reader.join();
  close(server);
  EXPECT_EQ(received, report);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"report.sock"});
}

// The file size limit makes the second output's writes fail (EFBIG, SIGXFSZ ignored).
TEST(OutputFile, AFailedWriteKeepsEveryOutputOfTheGroupOut) {
  const TemporaryFolder folder;
  std::ofstream(folder.File("report.txt")) << "old report";
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limited = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. The report's 10
  // bytes fit under 4096, the trace's 10000 do not.
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // By default SIGXFSZ would end the test process; ignored, it lets the write fail with EFBIG.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  try {
    OutputFile report(folder.File("report.txt"));
    OutputFile trace(folder.File("trace.jsonl"));
    report.Stream() << "new report";
    trace.Stream() << std::string(10000, 't');
    // The report comes first and has no fault of its own, so the trace's failure must be noticed
    // before the report is put in place.
    CommitAll({&report, &trace});
    // ADD_FAILURE carries on where FAIL would return and leave the limit and the signal handler
    // changed.
    ADD_FAILURE() << "committed";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(),
              "cannot write " + folder.File("trace.jsonl") + ": " + std::strerror(EFBIG));
  }
  std::signal(SIGXFSZ, previous);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(ReadFile(folder.File("report.txt")), "old report");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"report.txt"});
}

TEST(OutputFile, CheckWritableRefusesMissingFolderAndFolders) {
  const TemporaryFolder folder;
  // The check can be made before there is any file: a new name in an existing folder passes, while
  // a missing folder, a folder itself and an empty name do not.
  EXPECT_NO_THROW(OutputFile::CheckWritable(folder.File("new.txt")));
  EXPECT_THROW(OutputFile::CheckWritable(folder.File("missing/new.txt")), UsageError);
  EXPECT_THROW(OutputFile::CheckWritable(folder.Path()), UsageError);
  EXPECT_THROW(OutputFile::CheckWritable(""), UsageError);
  EXPECT_NO_THROW(OutputFile::CheckWritable("-"));
}

TEST(OutputFile, MissingFolderRaises) {
  const TemporaryFolder folder;
  // The constructor itself raises, before anything is written or committed.
  EXPECT_THROW(OutputFile(folder.File("missing/new.txt")), Exception);
}

}  // namespace
}  // namespace nrw::app
