// Finding, reading and writing the statement times file.
#include "app/StatementTimesFile.h"

#include <sys/stat.h>  // mkdir

#include <cstdlib>
#include <filesystem>

namespace nrw::app {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string StatementTimesPath() {
  // A relative path counts as unset, here and for HOME. With /var/c the result is
  // /var/c/nrw/statement-times.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/')
    return (fs::path(cache) / "nrw" / "statement-times").string();
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/')
    return {};
  return (fs::path(home) / ".cache" / "nrw" / "statement-times").string();
}

std::shared_ptr<StatementHistory> LoadStatementTimes(const std::string& path) {
  auto history = std::make_shared<StatementHistory>();
  // Without a path the history stays empty, but the pointer is never null.
  if (!path.empty())
    history->Load(path);
  return history;
}

void SaveStatementTimes(const StatementHistory& history, const std::string& path) {
  if (path.empty())
    return;
  // The cache folder itself may be missing too.
  fs::path partial;
  // Builds the path one part at a time, since mkdir makes a single level: /home, /home/u,
  // /home/u/.cache and so on. The root has no file name and is skipped; folders that exist just
  // make mkdir fail, which is ignored.
  for (const fs::path& part : fs::path(path).parent_path()) {
    partial /= part;
    if (partial.has_filename())
      ::mkdir(partial.c_str(), 0700);
  }
  history.Save(path);
}

}  // namespace nrw::app
