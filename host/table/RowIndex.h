// The index of an in-memory table: an absl::btree_set of entries, each a row address with
// the head of the row's key (KeyHead.h), ordered by the index fields and then by posting
// sequence, so equal keys keep their posting order and every entry is unique. The head
// settles most comparisons inside the B-tree node without reading the row. Lookups by
// leading key values go through a KeyProbe. Internal to the host library.
//
// The comparisons stay in this header: the B-tree calls them in its inner loops.
#pragma once

#include <absl/container/btree_set.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "table/KeyHead.h"
#include "table/TableRows.h"

namespace nrw::rows {

// One index field as the ordering sees it.
struct KeyPart {
  uint32_t offset;
  bool text;
};

// Lookup values with the head of their encoding. `mask` keeps the bytes the values fill;
// when `truncated`, they fill the whole head and more.
struct KeyProbe {
  KeyHead head;
  KeyHead mask;
  bool truncated;
  const SlotValue* values;
  size_t count;
};

struct Entry {
  KeyHead head;
  Row row;
};

// The head of `row`'s key under the index fields `parts`.
KeyHead HeadOf(Row row, const std::vector<KeyPart>& parts);

inline int CompareNumbers(int64_t a, int64_t b) {
  return (a > b) - (a < b);
}

inline int CompareTexts(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return (c > 0) - (c < 0);
}

class RowOrder {
 public:
  using is_transparent = void;

  explicit RowOrder(const std::vector<KeyPart>* parts) : parts_(parts) {}

  bool operator()(const Entry& a, const Entry& b) const {
    if (a.head.hi != b.head.hi)
      return a.head.hi < b.head.hi;
    if (a.head.lo != b.head.lo)
      return a.head.lo < b.head.lo;
    return RowsLess(a.row, b.row);
  }
  // A probe stands before every row whose leading fields equal it, so lower_bound finds the
  // first of them.
  bool operator()(const Entry& entry, const KeyProbe& probe) const {
    return CompareToProbe(entry, probe) < 0;
  }
  bool operator()(const KeyProbe& probe, const Entry& entry) const {
    return CompareToProbe(entry, probe) >= 0;
  }

  // Compares the leading fields of `entry` with the probe's values.
  int CompareToProbe(const Entry& entry, const KeyProbe& probe) const {
    const uint64_t hi = entry.head.hi & probe.mask.hi;
    if (hi != probe.head.hi)
      return hi < probe.head.hi ? -1 : 1;
    const uint64_t lo = entry.head.lo & probe.mask.lo;
    if (lo != probe.head.lo)
      return lo < probe.head.lo ? -1 : 1;
    // Encodings are self-delimiting: equal bytes covering all the values mean equal values.
    if (!probe.truncated)
      return 0;
    for (size_t i = 0; i < probe.count; ++i) {
      const KeyPart& part = (*parts_)[i];
      const int c = part.text
                        ? CompareTexts(Text(entry.row, part.offset), probe.values[i].text)
                        : CompareNumbers(Number(entry.row, part.offset), probe.values[i].number);
      if (c != 0)
        return c;
    }
    return 0;
  }

  // The probe for the first `count` index fields holding `values`.
  KeyProbe MakeProbe(const SlotValue* values, size_t count) const;

 private:
  bool RowsLess(Row a, Row b) const {
    for (const KeyPart& part : *parts_) {
      const int c = part.text ? CompareTexts(Text(a, part.offset), Text(b, part.offset))
                              : CompareNumbers(Number(a, part.offset), Number(b, part.offset));
      if (c != 0)
        return c < 0;
    }
    return Sequence(a) < Sequence(b);
  }

  const std::vector<KeyPart>* parts_;
};

using RowTree = absl::btree_set<Entry, RowOrder>;

}  // namespace nrw::rows
