// The head of an index key: the first 16 bytes of an order-preserving byte encoding of the
// key's values, kept beside each row in the index so that most comparisons never touch the
// row itself. Internal to the host library.
//
// Encoding, value by value (every value's bytes are self-delimiting, so concatenations
// compare like the value lists):
// - number (int64, with rows::kEmpty for an empty value): 0x00 when empty; otherwise a
//   length byte then the significant bytes, big-endian. Zero and positives 0x80 + n
//   followed by the n bytes; negatives 0x7F - n followed by the n bytes of ~v inverted.
// - text: its bytes, 0x00 written as 0x00 0xFF, then the terminator 0x00 0x00.
// Lexicographic order of the encodings is the order of the keys; cutting them to 16 bytes,
// padded with zeros, keeps the order weakly: different heads decide a comparison, equal
// heads need the values themselves.
#pragma once

#include <cstdint>
#include <string_view>

#include "table/TableRows.h"

namespace nrw::rows {

struct KeyHead {
  uint64_t hi = 0, lo = 0;

  friend bool operator==(const KeyHead&, const KeyHead&) = default;
};

class KeyHeadWriter {
 public:
  static constexpr int kBytes = 16;

  bool Full() const { return used_ == kBytes; }
  // True when some byte of the encoding did not fit.
  bool Truncated() const { return truncated_; }
  int Used() const { return used_; }
  KeyHead Head() const { return head_; }

  void PutNumber(int64_t value) {
    if (value == kEmpty) {
      Put(0x00);
      return;
    }
    if (value >= 0) {
      const uint64_t v = static_cast<uint64_t>(value);
      const int n = SignificantBytes(v);
      Put(static_cast<uint8_t>(0x80 + n));
      for (int i = n - 1; i >= 0; --i)
        Put(static_cast<uint8_t>(v >> (8 * i)));
    } else {
      const uint64_t m = ~static_cast<uint64_t>(value);  // -value - 1, never negative
      const int n = SignificantBytes(m);
      Put(static_cast<uint8_t>(0x7F - n));
      for (int i = n - 1; i >= 0; --i)
        Put(static_cast<uint8_t>(~(m >> (8 * i))));
    }
  }

  void PutText(std::string_view text) {
    for (const char c : text) {
      if (Full()) {
        truncated_ = true;
        return;
      }
      const uint8_t byte = static_cast<uint8_t>(c);
      Put(byte);
      if (byte == 0x00)
        Put(0xFF);
    }
    Put(0x00);
    Put(0x00);
  }

 private:
  static int SignificantBytes(uint64_t v) {
    int n = 0;
    while (v != 0) {
      ++n;
      v >>= 8;
    }
    return n;
  }

  void Put(uint8_t byte) {
    if (used_ == kBytes) {
      truncated_ = true;
      return;
    }
    uint64_t& word = used_ < 8 ? head_.hi : head_.lo;
    word |= static_cast<uint64_t>(byte) << (8 * (7 - used_ % 8));
    ++used_;
  }

  KeyHead head_;
  int used_ = 0;
  bool truncated_ = false;
};

}  // namespace nrw::rows
