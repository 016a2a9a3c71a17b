// nrw's outputs as a user meets them: devices, standard output, links and FIFOs written in
// place and never replaced; failed writes reported with status 1 and their reason, leaving
// nothing; two outputs that are one file refused; names as long as the file system allows;
// links of other users in shared folders not followed; a database on a read-only mount;
// SIGINT and SIGTERM stopping a run and demo-db with 130 / 143 and no file left, also a run
// stuck where it cannot notice (5 s after the first signal, or at a second one). Device
// targets and mounts are tried in a private mount namespace, so the machine's /dev and
// mounts are never at stake.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "NrwProcess.h"
#include "support/FixtureDatabase.h"

namespace nrwtest {
namespace {

// A small demo database, made once for the suite.
class OutputTargetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database_ = new TemporaryFolder;
    const ProcessResult made =
        RunNrw({"demo-db", "-o", database_->File("demo.db"), "--employees", "20", "--companies",
                "1", "--from", "2024-01", "--to", "2024-12"});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  static std::string Database() { return database_->File("demo.db"); }
  // A run of the demo's year in English, so the report is not empty and messages are known.
  static std::string Run() {
    return "$NRW run --locale en-US --db " + Database() +
           " -p pDataInicial=2024-01-01 -p pDataFinal=2024-12-31";
  }

  static TemporaryFolder* database_;
  TemporaryFolder folder_;
};

TemporaryFolder* OutputTargetsTest::database_ = nullptr;

TEST_F(OutputTargetsTest, DevicesAndStandardOutputAreWrittenInPlace) {
  std::string why;
  if (!CanMakePrivateDev(why))
    GTEST_SKIP() << why;
  const std::string run = Run();
  const struct {
    std::string command;
    int status;
    std::string message;  // start of standard error after "nrw: "; empty: none
  } cases[] = {
      {run + " -o /dev/null", 0, ""},
      {run + " --trace-sql /dev/null -o report.txt", 0, ""},
      // One device for both outputs: each is written where it is, neither replaces the other.
      {run + " -o /dev/null --trace-sql /dev/null", 0, ""},
      {run + " -o /dev/full", 1, "cannot write /dev/full: No space left on device"},
      {run + " --trace-sql /dev/full -o report.txt", 1,
       "cannot write /dev/full: No space left on device"},
      {run + " > /dev/full", 1, "cannot write the standard output: No space left on device"},
      {run + " >&-", 1, "cannot write the standard output: Bad file descriptor"},
      {run + " -o /dev/stdout > /dev/full", 1, "cannot write /dev/stdout: No space left"},
      {run + " -o - > /dev/null", 0, ""},
      {"$NRW demo-db --locale en-US -o /dev/null --force --employees 3 --companies 1", 0, ""},
      {"$NRW demo-db --locale en-US -o /dev/full --force --employees 3 --companies 1", 1,
       "cannot write /dev/full: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string script =
        "unshare -m --propagation private bash -c '"
        "mount -t tmpfs none /dev && mknod -m 666 /dev/null c 1 3 && mknod -m 666 /dev/full c 1 7 "
        "&& ln -s /proc/self/fd/1 /dev/stdout && cd " +
        folder_.Path() + " && { " + c.command +
        "; echo status=$?; } 2>stderr.txt; stat -c %F /dev/null /dev/full; cat stderr.txt >&2; "
        "rm -f stderr.txt report.txt'";
    const ProcessResult result = RunShell(script, folder_.Path());
    EXPECT_NE(result.out.find("status=" + std::to_string(c.status) + "\n"), std::string::npos)
        << result.out << result.err;
    EXPECT_NE(result.out.find("character special file\ncharacter special file\n"),
              std::string::npos)
        << result.out;
    if (c.message.empty())
      EXPECT_EQ(result.err, "");
    else
      EXPECT_EQ(result.err.rfind("nrw: " + c.message, 0), 0u) << result.err;
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{});
  }
}

// Reports big enough that the renderer itself meets the failed write (more than the 64 KB
// an output holds before it writes): the message names the file and the system's reason, in
// the language of the messages, whatever the renderer.
TEST_F(OutputTargetsTest, AFailedWriteInsideARendererNamesTheFileAndTheReason) {
  std::string why;
  if (!CanMakePrivateDev(why))
    GTEST_SKIP() << why;
  const ProcessResult made = RunNrw({"demo-db", "-o", folder_.File("big.db"), "--employees", "400",
                                     "--companies", "3", "--from", "2024-01", "--to", "2024-12"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string run =
      "$NRW run --db big.db -p pQuebra=3 -p pDataInicial=2024-01-01 "
      "-p pDataFinal=2024-12-31 -o /dev/full";
  const struct {
    std::string options, message;
  } cases[] = {
      {"--locale en-US --format pdf", "cannot write /dev/full: No space left on device\n"},
      {"--locale en-US --format html", "cannot write /dev/full: No space left on device\n"},
      {"--locale en-US --format xlsx", "cannot write /dev/full: No space left on device\n"},
      // (The system's reason comes in the C library's own translation, where it has one.)
      {"--format pdf", "não foi possível gravar /dev/full: "},
      {"--format html", "não foi possível gravar /dev/full: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const ProcessResult result = RunShell(
        "unshare -m --propagation private bash -c '"
        "mount -t tmpfs none /dev && mknod -m 666 /dev/full c 1 7 && " +
            run + " " + c.options + "'",
        folder_.Path());
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err.rfind("nrw: " + c.message, 0), 0u) << result.err;
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"big.db"});
  }
}

TEST_F(OutputTargetsTest, LinksAreFollowedAndFifosWrittenInPlace) {
  const std::string run = Run();
  const ProcessResult result = RunShell(
      "ln -s target.txt link.txt && ln -s missing.txt dangling.txt && mkfifo pipe && "
      "{ cat pipe > from-pipe.txt & } && " +
          run + " -o link.txt && " + run + " -o dangling.txt && " + run +
          " -o pipe && wait && "
          "stat -c '%n %F' link.txt dangling.txt target.txt missing.txt pipe",
      folder_.Path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "link.txt symbolic link\ndangling.txt symbolic link\ntarget.txt regular file\n"
            "missing.txt regular file\npipe fifo\n");
  const std::string report = ReadFile(folder_.File("target.txt"));
  EXPECT_NE(report.find("Indicadores"), std::string::npos);
  EXPECT_EQ(ReadFile(folder_.File("missing.txt")), report);
  EXPECT_EQ(ReadFile(folder_.File("from-pipe.txt")), report);
}

TEST_F(OutputTargetsTest, ReplacedFilesKeepTheirModeAndOwnerAndNewOnesFollowTheUmask) {
  const std::string run = Run();
  std::string owner = "chown 1234:1234 private.txt && ";
  if (geteuid() != 0)
    owner.clear();  // only root may give a file away
  const ProcessResult result =
      RunShell("touch private.txt && chmod 600 private.txt && " + owner +
                   "touch shared.txt && chmod 664 shared.txt && " + run + " -o private.txt && " +
                   run + " -o shared.txt && (umask 027 && " + run + " -o new.txt) && " +
                   "stat -c '%n %a %u:%g' private.txt shared.txt new.txt",
               folder_.Path());
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string me = std::to_string(geteuid()) + ":" + std::to_string(getegid());
  EXPECT_EQ(result.out, "private.txt 600 " + (owner.empty() ? me : "1234:1234") +
                            "\nshared.txt 664 " + me + "\nnew.txt 640 " + me + "\n");
}

TEST_F(OutputTargetsTest, AFailedWriteLeavesBothOutputsAsTheyWere) {
  const std::string run = Run();
  const struct {
    std::string what, script, message;
  } cases[] = {
      // Level 3: the report (about 58 KB) passes a 20 KB size limit, the trace (16 KB) not;
      // level 1: the report (7 KB) fits, the trace (15 KB) passes a 10 KB limit.
      {"report too large", "ulimit -f 20 && " + run + " -p pQuebra=3 -o r.txt --trace-sql t.jsonl",
       "cannot write r.txt: File too large"},
      {"trace too large", "ulimit -f 10 && " + run + " -o r.txt --trace-sql t.jsonl",
       "cannot write t.jsonl: File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunShell("echo old report > r.txt && echo old trace > t.jsonl", folder_.Path());
    const ProcessResult result = RunShell(c.script, folder_.Path());
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err.rfind("nrw: " + c.message, 0), 0u) << result.err;
    EXPECT_EQ(ReadFile(folder_.File("r.txt")), "old report\n");
    EXPECT_EQ(ReadFile(folder_.File("t.jsonl")), "old trace\n");
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"r.txt", "t.jsonl"}));
  }
}

TEST_F(OutputTargetsTest, OneFileNamedTwoWaysIsRefusedBeforeTheRun) {
  const std::string run = Run();
  // None of the files exists yet: the names are compared by their folders, links and "."
  // and ".." resolved, and their last parts.
  const std::vector<std::string> pairs = {
      "-o out/s.txt --trace-sql out/./s.txt",   "-o out/s.txt --trace-sql out/../out/s.txt",
      "-o out/s.txt --trace-sql out/link.txt",  // a link to s.txt, which does not exist yet
      "-o out/s.txt --trace-sql ./out/s.txt",   "-o s.txt --trace-sql ./s.txt",
      "-o s.txt --trace-sql \"$PWD/s.txt\"",
      "-o s.txt --trace-sql here.txt",           // a link to s.txt beside it
      "-o outlink/s.txt --trace-sql out/s.txt",  // outlink is a link to the folder out
      "-o s.txt --trace-sql out/../s.txt",
  };
  for (const std::string& pair : pairs) {
    SCOPED_TRACE(pair);
    const ProcessResult result = RunShell(
        "mkdir -p out && ln -sfn s.txt out/link.txt && ln -sfn s.txt here.txt && "
        "ln -sfn out outlink && " +
            run + " " + pair,
        folder_.Path());
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("it is the report output"), std::string::npos) << result.err;
    EXPECT_EQ(RunShell("ls -A . out", folder_.Path()).out,
              ".:\nhere.txt\nout\noutlink\n\nout:\nlink.txt\n");
  }
}

// Names as long as the file system takes (255 bytes) are written; their temporary files
// have short names of their own.
TEST_F(OutputTargetsTest, NamesUpToTheLongestAreWritten) {
  for (const size_t length : {250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'r');
    const std::string database = "d" + std::string(length - 1, 'b');
    const ProcessResult result =
        RunShell(Run() + " -o " + name + " && $NRW demo-db -o " + database +
                     " --employees 3 --companies 1 --from 2024-01 --to 2024-02 && ls",
                 folder_.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, database + "\n" + name + "\n");
    EXPECT_NE(ReadFile(folder_.File(name)).find("Indicadores"), std::string::npos);
    RunShell("rm -f " + name + " " + database, folder_.Path());
  }
  const ProcessResult tooLong = RunShell(Run() + " -o " + std::string(256, 'r'), folder_.Path());
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_NE(tooLong.err.find("File name too long"), std::string::npos) << tooLong.err;
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{});
}

// A link in a sticky folder that anyone may write in is followed only when it belongs to
// the caller or to the folder's owner, as the kernel's fs.protected_symlinks has it.
TEST_F(OutputTargetsTest, LinksOfOthersInSharedFoldersAreNotFollowed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "not root: the links of another user need chown";
  const std::string run = Run();
  const struct {
    std::string folder;  // chmod and owner of the folder holding the link
    std::string linkOwner;
    std::string command;  // the output option, naming the link
    bool followed;
  } cases[] = {
      {"1777 0", "1234", run + " -o shared/link.txt", false},
      {"1777 0", "1234", run + " -o r.txt --trace-sql shared/link.txt", false},
      {"1777 0", "1234",
       "$NRW demo-db --locale en-US -o shared/link.txt --force --employees 3 --companies 1", false},
      {"1777 0", "0", run + " -o shared/link.txt", true},
      {"1777 1234", "1234", run + " -o shared/link.txt", true},
      {"0777 0", "1234", run + " -o shared/link.txt", true},
      {"1775 0", "1234", run + " -o shared/link.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + " link of " + c.linkOwner + ": " + c.command);
    const std::string mode = c.folder.substr(0, 4), owner = c.folder.substr(5);
    const ProcessResult result =
        RunShell("mkdir shared && ln -s ../target.txt shared/link.txt && chown -h " + c.linkOwner +
                     ":" + c.linkOwner + " shared/link.txt && chown " + owner +
                     " shared && chmod " + mode + " shared && " + c.command,
                 folder_.Path());
    if (c.followed) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_NE(ReadFile(folder_.File("target.txt")), "");
    } else {
      EXPECT_EQ(result.status, 2) << result.err;
      EXPECT_EQ(result.err.rfind("nrw: cannot write shared/link.txt: shared/link.txt is a link "
                                 "of another user in a folder shared by all",
                                 0),
                0u)
          << result.err;
      EXPECT_EQ(RunShell("ls -A", folder_.Path()).out, "shared\n");
    }
    RunShell("rm -rf shared target.txt r.txt", folder_.Path());
  }
}

// A database in WAL mode on a read-only mount: SQLite cannot make its shared-memory file
// there, so it is opened immutable, and the run says so.
TEST_F(OutputTargetsTest, AWalDatabaseOnAReadOnlyMountIsRead) {
  // A mount namespace of a user namespace of its own: no root needed.
  const ProcessResult probe = RunShell("unshare -rm true", folder_.Path());
  if (probe.status != 0)
    GTEST_SKIP() << "unshare -rm is not allowed here: " << probe.err;
  const ProcessResult result = RunShell(
      "mkdir ro && cp " + Database() +
          " ro/wal.db && sqlite3 ro/wal.db 'PRAGMA journal_mode=WAL' >/dev/null && "
          "unshare -rm bash -c '"
          "mount --bind ro ro && mount -o remount,bind,ro ro && touch ro/probe 2>/dev/null; "
          "[ ! -e ro/probe ] && $NRW run --locale en-US --db ro/wal.db "
          "-p pDataInicial=2024-01-01 -p pDataFinal=2024-12-31 -o report.txt' && ls -A ro",
      folder_.Path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "wal.db\n");
  EXPECT_EQ(result.err,
            "ro/wal.db is on a read-only file system: it is read as it is, without locking "
            "(immutable)\n");
  const ProcessResult alone = RunShell(Run() + " -o expected.txt", folder_.Path());
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(ReadFile(folder_.File("report.txt")), ReadFile(folder_.File("expected.txt")));
}

// A run waits for the database's lock, which the test holds, so the signal surely comes
// while it runs; demo-db is asked for far more employees than it makes in the second given.
TEST_F(OutputTargetsTest, SignalsStopCleanly) {
  FixtureDatabase locked;
  locked.Exec("BEGIN EXCLUSIVE");
  const std::string run =
      "$NRW run --locale en-US --db " + locked.Path() + " -o r.txt --trace-sql t.jsonl";
  const std::string demo = "$NRW demo-db --locale en-US -o big.db --employees 500000";
  const struct {
    std::string command, signal;
    int status;
    std::string message;
  } cases[] = {
      {run, "INT", 130, "nrw: interrupted\n"},
      {run, "TERM", 143, "nrw: interrupted\n"},
      {demo, "TERM", 143, "nrw: interrupted\n"},
      {demo, "INT", 130, "nrw: interrupted\n"},
      {"$NRW run --db " + locked.Path() + " -o r.txt", "INT", 130, "nrw: interrompido\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.signal);
    const ProcessResult result = RunShell(
        c.command + " & sleep 1; kill -" + c.signal + " $!; wait $!; echo $?", folder_.Path());
    EXPECT_EQ(result.out, std::to_string(c.status) + "\n");
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{});
  }
}

// The trace goes to a FIFO nobody reads: opening it waits, past the signal, for a reader
// that never comes, with the report's temporary file already written beside its target.
TEST_F(OutputTargetsTest, ARunStuckAfterASignalEndsAfterItsGraceOrAtASecondSignal) {
  const struct {
    std::string signals;
    std::set<int> statuses;  // two signals: either may be handled first
    int minMs, maxMs;        // how long after the first signal the process ends
  } cases[] = {
      {"kill -INT $run", {130}, 4000, 15000},
      {"kill -INT $run; kill -TERM $run", {130, 143}, 0, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signals);
    const ProcessResult result = RunShell(
        "mkfifo trace.fifo\n" + Run() +
            " -o r.txt --trace-sql trace.fifo 2>err.txt & run=$!\n"
            "for _ in $(seq 1 400); do compgen -G '.nrw-*' >/dev/null && break; sleep 0.05; "
            "done\n"
            "compgen -G '.nrw-*' >/dev/null || echo 'no temporary file'\n"
            "started=$(date +%s%N)\n" +
            c.signals +
            "\n"
            "for _ in $(seq 1 400); do kill -0 $run 2>/dev/null || break; sleep 0.05; done\n"
            "kill -KILL $run 2>/dev/null && echo 'still running after 20 s'\n"
            "status=0; wait $run || status=$?\n"
            "echo $status $((($(date +%s%N) - started) / 1000000))\n"
            "rm trace.fifo; cat err.txt >&2; rm err.txt\n",
        folder_.Path());
    int status = -1, elapsedMs = -1;
    ASSERT_EQ(std::sscanf(result.out.c_str(), "%d %d", &status, &elapsedMs), 2) << result.out;
    EXPECT_EQ(c.statuses.count(status), 1u) << status << "\n" << result.err;
    EXPECT_GE(elapsedMs, c.minMs);
    EXPECT_LE(elapsedMs, c.maxMs);
    EXPECT_NE(result.err.find("nrw: interrupted\n"), std::string::npos) << result.err;
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{}) << "the temporary file is left";
  }
}

}  // namespace
}  // namespace nrwtest
