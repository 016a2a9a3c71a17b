// Finding plug-ins and report definitions by report name.
#include "app/Locations.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/UsageError.h"
#include "nrw/DisplayText.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"

namespace nrw::app {
namespace {

namespace fs = std::filesystem;

// The folders of a ':'-separated list; empty entries are ignored.
std::vector<fs::path> FoldersOf(const char* variable) {
  // An unset variable gives no folders, just like an empty list.
  std::vector<fs::path> folders;
  if (const char* list = std::getenv(variable)) {
    for (const std::string_view folder : SplitByAny(list, ":")) {
      if (!folder.empty())
        folders.emplace_back(folder);
    }
  }
  return folders;
}

bool IsRegularFile(const fs::path& path) {
  // With an error code the test returns false instead of throwing, so a missing or unreadable
  // candidate only moves the search on.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The first regular file wins, so the order of the candidates is their priority. `what` names the
// thing sought in the error message.
std::string FindFile(const std::vector<fs::path>& candidates, const std::string& what) {
  std::string searched;
  for (const fs::path& candidate : candidates) {
    if (IsRegularFile(candidate))
      return candidate.string();
    searched += (searched.empty() ? "" : ", ") + candidate.string();
  }
  throw UsageError(TrFormat("{} not found (looked for {})", what, searched));
}

}  // namespace

std::string ExecutableDir() {
  std::error_code error;
  // On Linux this link names the running program's file, however it was started.
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  // Without /proc the current folder stands in for the program's own.
  if (error)
    return fs::current_path().string();
  return exe.parent_path().string();
}

void CheckReportName(const std::string& name) {
  // Refusing a leading dot rules out "..", and the set below has no '/', so "../x" and "a/b" fail
  // while "sales-2.v1" passes.
  bool plain = !name.empty() && name.front() != '.';
  for (const char c : name) {
    // Explicit ranges keep the test to ASCII, whatever the C locale.
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    plain = plain && allowed;
  }
  if (!plain)
    throw UsageError(TrFormat("invalid report name '{}'", ShownValue(name)));
}

std::string FindPlugin(const std::string& name) {
  // Must come before any path is built from the name.
  CheckReportName(name);
  // The folders beside and relative to the executable come before those of the environment, so a
  // file found there hides one of the same name in NRW_PLUGIN_PATH.
  const fs::path here = ExecutableDir();
  std::vector<fs::path> candidates{
      here / (name + ".so"), (here / NRW_LIB_DIR_FROM_BIN / (name + ".so")).lexically_normal()};
  for (const fs::path& folder : FoldersOf("NRW_PLUGIN_PATH"))
    candidates.push_back(folder / (name + ".so"));
  return FindFile(candidates, TrFormat("plug-in '{}'", name));
}

std::string FindReportDefinition(const std::string& name) {
  // Same check and search order as FindPlugin, with other folders and a .json ending.
  CheckReportName(name);
  const fs::path here = ExecutableDir();
  std::vector<fs::path> candidates{
      here / "reports" / (name + ".json"),
      (here / NRW_REPORT_DIR_FROM_BIN / (name + ".json")).lexically_normal()};
  for (const fs::path& folder : FoldersOf("NRW_REPORT_PATH"))
    candidates.push_back(folder / (name + ".json"));
  return FindFile(candidates, TrFormat("report definition '{}'", name));
}

std::string FindMessageCatalogues() {
  const fs::path beside = fs::path(ExecutableDir()) / "locale";
  std::error_code error;
  if (fs::is_directory(beside, error))
    return beside.string();
  // Returned without a check that it exists, unlike the folder beside the executable.
  return (fs::path(ExecutableDir()) / ".." / "share" / "locale").lexically_normal().string();
}

}  // namespace nrw::app
