// Named presets of a report's form: the values of a filled form saved under a name and
// loaded again, by `nrw serve` and by `nrw run --preset NAME`. Each preset is one plain
// JSON file, NAME.json, in the user's configuration folder:
//   {"report": "kvrIndicadores", "parameters": {"pQuebra": "2", "pDataInicial": "2024-01-01"}}
// Dates are kept as YYYY-MM-DD, so a preset reads the same under every locale.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nrw::app {

struct Preset {
  std::string report;
  std::vector<std::pair<std::string, std::string>> parameters;  // in form order
};

class PresetStore {
 public:
  explicit PresetStore(std::string folder) : folder_(std::move(folder)) {}

  // $XDG_CONFIG_HOME/nrw/presets, or ~/.config/nrw/presets when XDG_CONFIG_HOME is unset or
  // not an absolute path. Raises UsageError when neither that nor HOME is set.
  static PresetStore FromEnvironment();

  const std::string& Folder() const { return folder_; }

  // Raises UsageError unless `name` is 1 to 64 letters, digits, '_' or '-', so a name can
  // never reach outside the folder.
  static void CheckName(const std::string& name);

  // Names of the saved presets, sorted.
  std::vector<std::string> Names() const;
  // Raises UsageError for a bad name, a missing preset, a file that cannot be read (with the
  // reason) or one that is not a preset.
  Preset Load(const std::string& name) const;
  // Writes the preset whole (a temporary file renamed over the old one), creating the
  // folder; raises Exception when it cannot be written.
  void Save(const std::string& name, const Preset& preset) const;

 private:
  std::string PathOf(const std::string& name) const;
  std::string folder_;
};

}  // namespace nrw::app
