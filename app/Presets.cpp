// Reading and writing preset files.
#include "app/Presets.h"

#include <sys/stat.h>  // mkdir modes

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>  // std::generic_category: strerror shares one buffer between threads

#include <nlohmann/json.hpp>

#include "app/OutputFile.h"
#include "app/UsageError.h"
#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Keeps each preset as one JSON file whose name is the preset's name. Load and Save both get their
// path from PathOf, which checks the name before building it, and Names applies the same rule to
// the files it finds, so a name it lists passes that check. Load tests size and structure before
// it copies values out; Save creates the folders, then writes through OutputFile, ending with
// Commit.
constexpr size_t kMaxNameLength = 64;
constexpr std::uintmax_t kMaxPresetBytes = 64 * 1024;

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Creates each missing folder of `path` readable by its owner only.
void CreateFolders(const fs::path& path) {
  fs::path partial;
  // Grows the path one part at a time: "/home/ana/.config" tries "/home", "/home/ana", then the
  // whole. The root has no filename and is skipped. EEXIST is the normal case for folders already
  // there, and their modes stay as they are.
  for (const fs::path& part : path) {
    partial /= part;
    if (partial.has_filename() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
      throw Exception(TrFormat("cannot create the folder {}", partial.string()));
  }
}

}  // namespace

PresetStore PresetStore::FromEnvironment() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty value fails this test as well and falls through to HOME.
  if (config != nullptr && config[0] == '/')
    return PresetStore((fs::path(config) / "nrw" / "presets").string());
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0')
    throw UsageError(Tr("no folder for presets: neither XDG_CONFIG_HOME nor HOME is set"));
  return PresetStore((fs::path(home) / ".config" / "nrw" / "presets").string());
}

void PresetStore::CheckName(const std::string& name) {
  bool plain = !name.empty() && name.size() <= kMaxNameLength;
  for (const char c : name)
    plain = plain && IsNameCharacter(c);
  if (!plain)
    throw UsageError(TrFormat("invalid preset name '{}' (1 to 64 letters, digits, '_' or '-')",
                              ShownValue(name)));
}

std::string PresetStore::PathOf(const std::string& name) const {
  CheckName(name);
  return (fs::path(folder_) / (name + ".json")).string();
}

std::vector<std::string> PresetStore::Names() const {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code forms keep a missing folder from throwing: the loop ends at once and the list
  // is empty, as before the first Save.
  for (fs::directory_iterator entry(folder_, error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::path& path = entry->path();
    const std::string stem = path.stem().string();
    if (path.extension() != ".json" || !entry->is_regular_file(error))
      continue;
    // Repeats CheckName's rule without raising, so a stray file is passed over: "my.form.json" has
    // the stem "my.form", and its dot rules it out.
    bool plain = !stem.empty() && stem.size() <= kMaxNameLength;
    for (const char c : stem)
      plain = plain && IsNameCharacter(c);
    if (plain)
      names.push_back(stem);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Preset PresetStore::Load(const std::string& name) const {
  const std::string path = PathOf(name);
  std::error_code error;
  if (!fs::is_regular_file(path, error))
    throw UsageError(TrFormat("no preset '{}' (looked for {})", name, path));
  // On failure file_size returns the largest uintmax_t, so a file that vanished since the check
  // above is refused here too.
  if (fs::file_size(path, error) > kMaxPresetBytes)
    throw UsageError(TrFormat("preset '{}' is too large: {}", name, path));
  std::ifstream in(path);
  if (!in)
    throw UsageError(TrFormat("cannot read the preset '{}' ({}): {}", name, path,
                              std::generic_category().message(errno)));
  // The false turns off parse exceptions: malformed text gives a discarded value, which is not an
  // object and so ends in the same refusal as a wrong structure.
  ordered_json document = ordered_json::parse(in, nullptr, false);
  const auto invalid = [&] {
    return UsageError(TrFormat("preset '{}' is not valid: {}", name, path));
  };
  // The order matters: each contains() guards the [] after it, which would otherwise insert a null
  // member.
  if (!document.is_object() || !document.contains("report") || !document["report"].is_string() ||
      !document.contains("parameters") || !document["parameters"].is_object())
    throw invalid();
  Preset preset;
  preset.report = document["report"].get<std::string>();
  for (const auto& [item, value] : document["parameters"].items()) {
    if (!value.is_string())
      throw invalid();
    preset.parameters.emplace_back(item, value.get<std::string>());
  }
  return preset;
}

void PresetStore::Save(const std::string& name, const Preset& preset) const {
  const std::string path = PathOf(name);
  CreateFolders(folder_);
  ordered_json document;
  document["report"] = preset.report;
  // Set explicitly so that a preset without parameters still has the object Load insists on.
  document["parameters"] = ordered_json::object();
  for (const auto& [item, value] : preset.parameters)
    document["parameters"][item] = value;

  // Replaced whole or not at all, like every output of nrw.
  OutputFile out(path);
  out.Stream() << document.dump(2) << '\n';
  out.Commit();
}

}  // namespace nrw::app
