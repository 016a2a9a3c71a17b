// A fixed table of paths, each slot claimed and released with an atomic state, so that a
// signal handler can walk it without a lock and without allocating.
#include "app/TemporaryFiles.h"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace nrw::app {
namespace {

// A command writes two outputs at most at a time; the table leaves room to spare.
constexpr size_t kSlots = 16;
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};
constexpr size_t kCompanionRoom = 16;

enum SlotState : int { kFree, kFilling, kInUse };

struct Slot {
  std::atomic<int> state{kFree};
  bool sqliteCompanions = false;
  char path[PATH_MAX + kCompanionRoom] = {};
};

std::array<Slot, kSlots> slots;

static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

TemporaryFileEntry::TemporaryFileEntry(const std::string& path, bool sqliteCompanions) : slot_(-1) {
  if (path.size() >= PATH_MAX)
    return;
  for (size_t i = 0; i < kSlots; ++i) {
    int free = kFree;
    if (!slots[i].state.compare_exchange_strong(free, kFilling))
      continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].sqliteCompanions = sqliteCompanions;
    slots[i].state.store(kInUse);
    slot_ = static_cast<int>(i);
    return;
  }
}

TemporaryFileEntry::~TemporaryFileEntry() {
  if (slot_ >= 0)
    slots[slot_].state.store(kFree);
}

void RemoveTemporaryFiles() noexcept {
  for (Slot& slot : slots) {
    if (slot.state.load() != kInUse)
      continue;
    ::unlink(slot.path);
    if (!slot.sqliteCompanions)
      continue;
    const size_t length = std::strlen(slot.path);
    char companion[sizeof slot.path];
    std::memcpy(companion, slot.path, length);
    for (const char* suffix : kCompanions) {
      const size_t suffixLength = std::strlen(suffix);
      std::memcpy(companion + length, suffix, suffixLength + 1);
      ::unlink(companion);
    }
  }
}

}  // namespace nrw::app
