// Field definitions of an in-memory table and the conversions of values into a field's
// representation: Integer fields hold 32-bit values, Decimal fields hundredths, String
// fields text of at most `size` code points; values out of range or too long raise
// Exception naming the field. Internal to the host library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nrw/ClientDataSet.h"
#include "nrw/Variant.h"
#include "table/TableRows.h"

namespace nrw::rows {

struct FieldDef {
  std::string name;
  TFieldType type;
  int size;
  uint32_t offset = 0;
  bool inKey = false;
};

// `value` when it fits 32 bits.
int64_t CheckedInteger(int64_t value, const FieldDef& field);
// `value` rounded half away from zero, when it fits 32 bits.
int64_t RoundedInteger(double value, const FieldDef& field);
// Hundredths to a whole number, half away from zero.
int64_t RoundedHundredths(int64_t hundredths);
// `text` when it has at most the field's size in code points.
std::string_view CheckedText(std::string_view text, const FieldDef& field);

// Converts `value` to the representation of `field` as writing it would. A text produced
// by the conversion lives in `storage`. For a lookup the text length is not checked: a too
// long text simply matches nothing.
SlotValue Encode(const FieldDef& field, const Variant& value, std::string& storage, bool lookup);

}  // namespace nrw::rows
