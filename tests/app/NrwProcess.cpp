#include "NrwProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/TemporaryFolder.h"

extern char** environ;

namespace nrwtest {

namespace fs = std::filesystem;

namespace {

ProcessResult Spawn(std::vector<std::string> argStorage,
                    const std::vector<std::string>& environment, const std::string& folder = {});

}  // namespace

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

ProcessResult Spawn(std::vector<std::string> argStorage,
                    const std::vector<std::string>& environment, const std::string& folder) {
  const TemporaryFolder streams;
  const std::string outPath = streams.File("stdout"), errPath = streams.File("stderr");

  std::vector<char*> argv;
  for (std::string& argument : argStorage)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStorage;
  for (char** entry = environ; *entry != nullptr; ++entry)
    envStorage.emplace_back(*entry);
  envStorage.insert(envStorage.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& entry : envStorage)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    throw std::runtime_error("cannot start " + argStorage[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);

  ProcessResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace nrwtest
