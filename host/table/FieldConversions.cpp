// Conversions of values into the representation of an in-memory table's field.
#include "table/FieldConversions.h"

#include <cmath>
#include <limits>

#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Format.h"
#include "nrw/Messages.h"
#include "nrw/Utf8.h"
#include "text/DecimalText.h"

namespace nrw::rows {
namespace {

// Turns values into the form a field stores and raises an exception naming the field when one does
// not fit. Encode picks the conversion from the field's type and the Variant's kind, and serves
// both writes and key lookups; TnField also calls the smaller checks directly.
[[noreturn]] void ThrowOutOfRange(std::string_view what, const FieldDef& field) {
  throw Exception(TrFormat("Value {} is out of range for field '{}'", what, field.name));
}

}  // namespace

int64_t CheckedInteger(int64_t value, const FieldDef& field) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    ThrowOutOfRange(std::to_string(value), field);
  return value;
}

int64_t RoundedInteger(double value, const FieldDef& field) {
  // Keeps NaN, infinities and huge values away from llround, whose result would be unspecified.
  // The bound is only coarse: 2147483647.5 passes, rounds to 2147483648 and is refused by
  // CheckedInteger.
  if (!std::isfinite(value) || std::fabs(value) >= 2147483648.5) {
    const Variant text(value);
    ThrowOutOfRange(text.AsString(), field);
  }
  return CheckedInteger(std::llround(value), field);
}

int64_t RoundedHundredths(int64_t hundredths) {
  // Division truncates toward zero, so the half is added with the value's sign: 250 gives 3, 249
  // gives 2 and -250 gives -3.
  return hundredths >= 0 ? (hundredths + 50) / 100 : (hundredths - 50) / 100;
}

std::string_view CheckedText(std::string_view text, const FieldDef& field) {
  const size_t length = CountCodePoints(text);
  if (length > static_cast<size_t>(field.size))
    throw Exception(TrFormat("Text '{}' of {} characters is too long for field '{}' of {}",
                             ShownValue(text), length, field.name, field.size));
  return text;
}

SlotValue Encode(const FieldDef& field, const Variant& value, std::string& storage, bool lookup) {
  SlotValue result;
  const Variant::Kind kind = value.kind();
  // An empty Variant yields the default SlotValue, and so does an empty text for a number field.
  if (kind == Variant::Kind::Empty)
    return result;
  switch (field.type) {
    case TFieldType::Integer:
      if (kind == Variant::Kind::Integer) {
        result.number = CheckedInteger(value.AsInteger(), field);
      } else if (kind == Variant::Kind::Text) {
        storage = value.AsString();
        if (!storage.empty())
          result.number = StrToInt(storage);
      } else {
        result.number = RoundedInteger(value.AsFloat(), field);
      }
      break;
    case TFieldType::Decimal:
      if (kind == Variant::Kind::Integer) {
        result.number = decimal::HundredthsFromWhole(value.AsInteger(), field.name);
      } else if (kind == Variant::Kind::Text) {
        storage = value.AsString();
        if (!storage.empty())
          result.number = decimal::ParseHundredths(storage, field.name);
      } else {
        result.number = decimal::HundredthsFromDouble(value.AsFloat(), field.name);
      }
      break;
    case TFieldType::String:
      storage = value.AsString();
      // The result views `storage`, so reusing that string overwrites it. `lookup` lifts only the
      // length check; numbers out of range still raise.
      result.text = lookup ? std::string_view(storage) : CheckedText(storage, field);
      break;
  }
  return result;
}

}  // namespace nrw::rows
