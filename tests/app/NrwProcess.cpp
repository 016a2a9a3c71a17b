/*
 * Starts the built nrw or a bash script with posix_spawn and hands back what it printed and how it
 * ended. RunNrw and RunShell go through Spawn, which sends both streams to temporary files, waits
 * for the child and then reads the files. BackgroundNrw leaves its child running with standard
 * output on a pipe, to be read by ReadLine and ended by Stop or the destructor. Both ways take
 * their argument and environment arrays from ProcessVectors, which must live until posix_spawn has
 * returned.
 */
#include "NrwProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "support/TemporaryFolder.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace nrwtest {

namespace fs = std::filesystem;

namespace {

// Declared ahead for RunNrw and RunShell. The default for `folder` may stand only here, not again
// at the definition.
ProcessResult Spawn(std::vector<std::string> argStorage,
                    const std::vector<std::string>& environment, const std::string& folder = {});

// The argument and environment vectors of a new process: `environment` added to this one's.
// The statement times its runs keep go to the build tree, not to the user's cache, unless
// `environment` names a cache folder.
class ProcessVectors {
 public:
  ProcessVectors(std::vector<std::string> arguments, const std::vector<std::string>& environment)
      : argStorage_(std::move(arguments)) {
    // The pointers lead into the strings of argStorage_, so that vector must not change from here
    // on.
    for (std::string& argument : argStorage_)
      argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    constexpr std::string_view kCache = "XDG_CACHE_HOME=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // The inherited cache entry is left out because a lookup usually stops at the first entry of
      // a name, which would hide the one added below.
      if (!std::string_view(*entry).starts_with(kCache))
        envStorage_.emplace_back(*entry);
    }
    if (std::none_of(environment.begin(), environment.end(),
                     [&](const std::string& entry) { return entry.starts_with(kCache); }))
      envStorage_.push_back(std::string(kCache) + NRW_BIN_DIR "/test-cache");
    envStorage_.insert(envStorage_.end(), environment.begin(), environment.end());
    // Only now is envStorage_ complete. Pointers taken while it was still growing could be left
    // dangling when it moved its strings.
    for (std::string& entry : envStorage_)
      envp_.push_back(entry.data());
    // posix_spawn finds the end of each array by its null pointer.
    envp_.push_back(nullptr);
  }
  char* const* Argv() { return argv_.data(); }
  char* const* Envp() { return envp_.data(); }

 private:
  std::vector<std::string> argStorage_;
  std::vector<std::string> envStorage_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace

BackgroundNrw::BackgroundNrw(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) {
  std::vector<std::string> argStorage{NRW_BIN_DIR "/nrw"};
  argStorage.insert(argStorage.end(), arguments.begin(), arguments.end());
  ProcessVectors vectors(std::move(argStorage), environment);
  int out[2];
  if (::pipe(out) != 0)
    throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The write end becomes the child's standard output first; only then are both original
  // descriptors closed in the child.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  const int spawned =
      posix_spawn(&pid_, vectors.Argv()[0], &actions, nullptr, vectors.Argv(), vectors.Envp());
  // The parent gives up its write end as well. While it stayed open, ReadLine would wait forever
  // instead of seeing the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  out_ = out[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start nrw");
  }
}

BackgroundNrw::~BackgroundNrw() {
  // The check matters: kill with -1 would signal every process this one is allowed to signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(out_);
}

// Reads one byte at a time, so nothing after the line end is taken from the pipe and the next call
// starts at the next line. An empty line and a closed pipe both give an empty string.
std::string BackgroundNrw::ReadLine() {
  std::string line;
  char c = 0;
  while (::read(out_, &c, 1) == 1 && c != '\n')
    line += c;
  return line;
}

int BackgroundNrw::Stop(int signal) {
  ::kill(pid_, signal);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // The process has been waited for and its number may be given to another, so the destructor must
  // leave it alone.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcessResult RunNrw(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) {
  std::vector<std::string> argStorage{NRW_BIN_DIR "/nrw"};
  argStorage.insert(argStorage.end(), arguments.begin(), arguments.end());
  return Spawn(std::move(argStorage), environment);
}

ProcessResult RunShell(const std::string& script, const std::string& folder) {
  return Spawn({"/bin/bash", "-c", script}, {"NRW=" NRW_BIN_DIR "/nrw"}, folder);
}

bool CanMakePrivateDev(std::string& why) {
  // Root alone is not enough, as a container may still forbid the mount. The probe below therefore
  // tries it, in a namespace of its own whose mounts do not spread to the real /dev.
  if (geteuid() != 0) {
    why = "not root: a private /dev needs mount and mknod";
    return false;
  }
  const TemporaryFolder folder;
  const ProcessResult probe =
      RunShell("unshare -m --propagation private sh -c 'mount -t tmpfs none /dev'", folder.Path());
  if (probe.status != 0) {
    why = "unshare -m with a tmpfs /dev is not allowed here: " + probe.err;
    return false;
  }
  return true;
}

namespace {

// With files instead of pipes the child cannot block on a full pipe, so it is enough to wait first
// and read afterwards.
ProcessResult Spawn(std::vector<std::string> argStorage,
                    const std::vector<std::string>& environment, const std::string& folder) {
  const TemporaryFolder streams;
  const std::string outPath = streams.File("stdout"), errPath = streams.File("stderr");
  // Copied before argStorage is moved from; the error message needs it too.
  const std::string program = argStorage[0];
  ProcessVectors vectors(std::move(argStorage), environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Changes the folder in the child only; the test process stays where it is.
  if (!folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, vectors.Argv(), vectors.Envp());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    throw std::runtime_error("cannot start " + program);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);

  ProcessResult result;
  // An exit with 2 gives 2; a child ended by a signal gives -1.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty and raises
// nothing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace nrwtest
