// Block storage of in-memory table rows.
#include "table/TableRows.h"

#include <algorithm>

namespace nrw::rows {
namespace {

// Hands out fixed-size rows from large blocks that never move, so a row's address stays good for
// the store's lifetime. Released rows are reset and reused before new space is taken.
constexpr size_t kBlockBytes = 64 * 1024;

}  // namespace

uint32_t RowLayout::AddNumber() {
  const uint32_t offset = rowSize;
  numberOffsets.push_back(offset);
  rowSize += sizeof(int64_t);
  return offset;
}

uint32_t RowLayout::AddText() {
  // Keeps offsets aligned for both kinds of slot, whatever the field order.
  static_assert(sizeof(std::string) % sizeof(int64_t) == 0 &&
                alignof(std::string) <= alignof(int64_t));
  const uint32_t offset = rowSize;
  textOffsets.push_back(offset);
  rowSize += sizeof(std::string);
  return offset;
}

RowStore::RowStore(RowLayout layout)
    : layout_(std::move(layout)),
      rowsPerBlock_(std::max<size_t>(16, kBlockBytes / layout_.rowSize)) {}

RowStore::~RowStore() {
  for (size_t b = 0; b < blocks_.size(); ++b) {
    // Only the last block can be partly used; its remaining slots hold no strings to destroy.
    // Released rows still do.
    const size_t used = b + 1 == blocks_.size() ? usedInLastBlock_ : rowsPerBlock_;
    for (size_t r = 0; r < used; ++r) {
      const Row row = blocks_[b].get() + r * layout_.rowSize;
      for (const uint32_t offset : layout_.textOffsets)
        std::destroy_at(&Text(row, offset));
    }
  }
}

Row RowStore::Allocate() {
  if (!released_.empty()) {
    const Row row = released_.back();
    released_.pop_back();
    // Already emptied by Release, with its strings still constructed.
    return row;
  }
  if (blocks_.empty() || usedInLastBlock_ == rowsPerBlock_) {
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(rowsPerBlock_ * layout_.rowSize));
    usedInLastBlock_ = 0;
  }
  const Row row = blocks_.back().get() + usedInLastBlock_ * layout_.rowSize;
  Sequence(row) = 0;
  for (const uint32_t offset : layout_.numberOffsets)
    Number(row, offset) = kEmpty;
  // The block's memory is raw, so strings must be constructed here, not assigned.
  for (const uint32_t offset : layout_.textOffsets)
    new (row + offset) std::string();
  ++usedInLastBlock_;
  return row;
}

void RowStore::Release(Row row) {
  Reset(row);
  released_.push_back(row);
}

void RowStore::Reset(Row row) {
  Sequence(row) = 0;
  for (const uint32_t offset : layout_.numberOffsets)
    Number(row, offset) = kEmpty;
  for (const uint32_t offset : layout_.textOffsets)
    Text(row, offset).clear();
}

}  // namespace nrw::rows
