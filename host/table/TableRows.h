// Storage of the rows of an in-memory table: fixed-size rows carved from large blocks, so
// a row keeps its address for the life of its table and costs no allocation of its own.
// Internal to the host library.
//
// A row is a sequence number (its posting order) followed by one 8-byte slot per Integer
// or Decimal field and one std::string per String field. An empty number holds kEmpty,
// which sorts before every value; an empty text is the empty string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace nrw::rows {

using Row = std::byte*;

inline constexpr int64_t kEmpty = std::numeric_limits<int64_t>::min();
inline constexpr uint32_t kFirstSlot = sizeof(uint64_t);

inline uint64_t& Sequence(Row row) {
  return *reinterpret_cast<uint64_t*>(row);
}
inline int64_t& Number(Row row, uint32_t offset) {
  return *reinterpret_cast<int64_t*>(row + offset);
}
inline std::string& Text(Row row, uint32_t offset) {
  return *std::launder(reinterpret_cast<std::string*>(row + offset));
}

// The content of one slot outside a row: a number, or a text that lives elsewhere.
struct SlotValue {
  int64_t number = kEmpty;
  std::string_view text;
};

// Where the slots of a row lie; built once when the table is created.
struct RowLayout {
  uint32_t rowSize = kFirstSlot;
  std::vector<uint32_t> numberOffsets;
  std::vector<uint32_t> textOffsets;

  // Appends a slot and returns its offset.
  uint32_t AddNumber();
  uint32_t AddText();
};

class RowStore {
 public:
  explicit RowStore(RowLayout layout);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  // A row with every field empty. Its address stays valid until the store is destroyed.
  Row Allocate();
  // Takes back a row that never reached the table, for a later Allocate.
  void Release(Row row);

 private:
  void Reset(Row row);

  RowLayout layout_;
  size_t rowsPerBlock_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  size_t usedInLastBlock_ = 0;
  std::vector<Row> released_;
};

}  // namespace nrw::rows
