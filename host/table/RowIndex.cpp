// Key heads of rows and of lookup probes for the index of an in-memory table.
#include "table/RowIndex.h"

namespace nrw::rows {
namespace {

// Builds the key heads by which the index orders rows and finds lookup values.
uint64_t LeadingBytesMask(int bytes) {
  if (bytes <= 0)
    return 0;
  if (bytes >= 8)
    return ~uint64_t{0};
  // Three bytes give 0xFFFFFF0000000000. The cases above avoid shifting by 64 or more, which is
  // undefined.
  return ~uint64_t{0} << (8 * (8 - bytes));
}

}  // namespace

KeyHead HeadOf(Row row, const std::vector<KeyPart>& parts) {
  KeyHeadWriter writer;
  for (const KeyPart& part : parts) {
    // Later fields cannot change a full head; rows with equal heads are compared by their values.
    if (writer.Full())
      break;
    if (part.text)
      writer.PutText(Text(row, part.offset));
    else
      writer.PutNumber(Number(row, part.offset));
  }
  return writer.Head();
}

KeyProbe RowOrder::MakeProbe(const SlotValue* values, size_t count) const {
  KeyHeadWriter writer;
  bool truncated = false;
  for (size_t i = 0; i < count; ++i) {
    if (writer.Full()) {
      truncated = true;
      break;
    }
    if ((*parts_)[i].text)
      writer.PutText(values[i].text);
    else
      writer.PutNumber(values[i].number);
  }
  const int used = writer.Used();
  // Number 5 encodes as 0x81 0x05, so the mask keeps two bytes.
  return KeyProbe{writer.Head(), KeyHead{LeadingBytesMask(used), LeadingBytesMask(used - 8)},
                  truncated || writer.Truncated(), values, count};
}

}  // namespace nrw::rows
