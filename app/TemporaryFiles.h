// The temporary files a command has open, for the one place that cannot unwind to their
// owners: the forced end of a stopped command (StopSignals.h). An OutputFile registers the
// file it writes beside its target for as long as the file may exist. Registering and
// leaving are safe from any thread; RemoveTemporaryFiles is safe in a signal handler.
#pragma once

#include <string>

namespace nrw::app {

class TemporaryFileEntry {
 public:
  // `sqliteCompanions`: SQLite writes the file, and may have made its -journal, -wal and
  // -shm files beside it.
  TemporaryFileEntry(const std::string& path, bool sqliteCompanions);
  ~TemporaryFileEntry();
  TemporaryFileEntry(const TemporaryFileEntry&) = delete;
  TemporaryFileEntry& operator=(const TemporaryFileEntry&) = delete;

 private:
  int slot_;  // -1 when every slot was taken (the file is then only its owner's to remove)
};

// Removes every registered file (and its companions). Async-signal-safe.
void RemoveTemporaryFiles() noexcept;

}  // namespace nrw::app
