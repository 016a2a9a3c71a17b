// The store of a document's (name, value) pairs and the sections' views of it. Texts are
// copied into chunks that never move; a hash index finds a pair that Intern added before.
#include "nrw/SectionValues.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "text/AbslText.h"

namespace nrw {

struct ValueStore::Pairs {
  static constexpr size_t kChunkBytes = size_t{64} << 10;

  // A copy of `text` that stays where it is.
  std::string_view Keep(std::string_view text) {
    // An empty text needs no storage, so it takes no room and starts no chunk.
    if (text.empty())
      return {};
    // A text is never split. With 65000 bytes used, 1000 more would pass 65536, so a new chunk
    // starts and the last 536 bytes stay unused. A text longer than a chunk gets one of its own
    // size.
    if (chunks.empty() || chunkUsed + text.size() > chunkSize) {
      chunkSize = std::max(kChunkBytes, text.size());
      chunks.push_back(std::make_unique<char[]>(chunkSize));
      chunkUsed = 0;
    }
    char* at = chunks.back().get() + chunkUsed;
    std::memcpy(at, text.data(), text.size());
    chunkUsed += text.size();
    textBytes += text.size();
    return {at, text.size()};
  }

  // A pair is found by the number of its name and its value.
  struct Key {
    // The value is only a view, so a key stored in `numbers` must point at kept text; a key used
    // for a lookup may point at the caller's.
    uint32_t name;
    absl::string_view value;
    bool operator==(const Key& other) const { return name == other.name && value == other.value; }
    template <typename H>
    friend H AbslHashValue(H state, const Key& key) {
      return H::combine(std::move(state), key.name, key.value);
    }
  };
  struct KeptName {
    std::string_view text;
    uint32_t number;
  };

  // The number is the pair's position in `pairs`, so pairs are never removed or reordered. Nothing
  // is looked up here.
  uint32_t Add(std::string_view keptName, std::string_view value) {
    const auto number = static_cast<uint32_t>(pairs.size());
    pairs.emplace_back(keptName, Keep(value));
    return number;
  }

  std::deque<std::unique_ptr<char[]>> chunks;
  size_t chunkSize = 0;
  size_t chunkUsed = 0;
  size_t textBytes = 0;
  absl::flat_hash_map<std::string, KeptName> names;
  std::deque<std::pair<std::string_view, std::string_view>> pairs;
  absl::flat_hash_map<Key, uint32_t> numbers;
};

ValueStore::ValueStore() : pairs_(std::make_unique<Pairs>()) {}
ValueStore::~ValueStore() = default;

// Interning ("a", "x"), ("a", "y") and ("a", "x") again in a new store gives 0, 1 and 0.
uint32_t ValueStore::Intern(std::string_view name, std::string_view value) {
  auto kept = pairs_->names.find(ToAbsl(name));
  if (kept == pairs_->names.end()) {
    const Pairs::KeptName added{pairs_->Keep(name), static_cast<uint32_t>(pairs_->names.size())};
    kept = pairs_->names.emplace(std::string(name), added).first;
  }
  const Pairs::KeptName& keptName = kept->second;
  if (const auto found = pairs_->numbers.find(Pairs::Key{keptName.number, ToAbsl(value)});
      found != pairs_->numbers.end())
    return found->second;
  const uint32_t number = pairs_->Add(keptName.text, value);
  // The index must refer to the kept copy, because the caller's text may be gone after the call.
  const std::string_view keptValue = pairs_->pairs.back().second;
  pairs_->numbers.emplace(Pairs::Key{keptName.number, ToAbsl(keptValue)}, number);
  return number;
}

// Shares the kept name and stores the value without a search. The new pair is not entered in
// `numbers`, so equal pairs may exist twice, and a later Intern does not find this one.
uint32_t ValueStore::Replace(uint32_t number, std::string_view value) {
  return pairs_->Add(pairs_->pairs[number].first, value);
}

std::pair<std::string_view, std::string_view> ValueStore::Pair(uint32_t number) const {
  return pairs_->pairs[number];
}

size_t ValueStore::Size() const {
  return pairs_->pairs.size();
}

size_t ValueStore::TextBytes() const {
  return pairs_->textBytes;
}

// Sharing ownership of the store keeps the views behind the numbers valid for as long as the
// section's values exist.
SectionValues::SectionValues(std::shared_ptr<const ValueStore> store, std::vector<uint32_t> numbers)
    : store_(std::move(store)), numbers_(std::move(numbers)) {}

// Builds a store of its own. A repeated pair is kept once, but its number is listed each time, so
// order and count are preserved.
SectionValues::SectionValues(const std::vector<std::pair<std::string, std::string>>& pairs) {
  auto store = std::make_shared<ValueStore>();
  numbers_.reserve(pairs.size());
  for (const auto& [name, value] : pairs)
    numbers_.push_back(store->Intern(name, value));
  store_ = std::move(store);
}

SectionValues::SectionValues(std::initializer_list<std::pair<std::string, std::string>> pairs)
    : SectionValues(std::vector<std::pair<std::string, std::string>>(pairs)) {}

// Copies into strings that no longer depend on the store.
std::vector<std::pair<std::string, std::string>> SectionValues::Pairs() const {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(numbers_.size());
  for (const auto& [name, value] : *this)
    pairs.emplace_back(name, value);
  return pairs;
}

}  // namespace nrw
