// TnField: reading and writing one field of a table's current row, through the
// conversions of the field's type.
#include "nrw/ClientDataSet.h"

#include "nrw/Format.h"
#include "table/FieldConversions.h"
#include "table/TableState.h"
#include "text/DecimalText.h"

namespace nrw {

using rows::kEmpty;

// Reads and writes one field of the table's current row, holding only the table and a field index,
// so the same TnField follows the table as it moves. Getters take the slot's stored form, a text,
// a 32-bit whole number or a count of hundredths, and convert it to the type asked for. Setters
// convert and check the value first and only then hand it to the table's Write, WriteNumber or
// WriteText, so a value that fails to convert leaves the row as it was.
const std::string& TnField::Name() const {
  return table_->impl_->Field(index_).name;
}

TFieldType TnField::DataType() const {
  return table_->impl_->Field(index_).type;
}

int TnField::Size() const {
  return table_->impl_->Field(index_).size;
}

bool TnField::IsNull() const {
  const auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  if (!t.current)
    return true;
  // An empty text counts as null, so a String field cannot tell the two apart.
  return field.type == TFieldType::String ? rows::Text(t.current, field.offset).empty()
                                          : rows::Number(t.current, field.offset) == kEmpty;
}

namespace {

// The current row's value of `field` read through the conversion of its type; `empty`
// with no current row or an empty slot.
template <typename T, typename FromInteger, typename FromHundredths, typename FromText>
T Read(const TnClientDataSet::Impl& t, const rows::FieldDef& field, T empty,
       FromInteger fromInteger, FromHundredths fromHundredths, FromText fromText) {
  // The three ways of being empty, no current row, an empty text and kEmpty, are settled here, so
  // the conversions passed in never see the kEmpty marker or an empty text.
  if (!t.current)
    return empty;
  if (field.type == TFieldType::String) {
    const std::string& text = rows::Text(t.current, field.offset);
    return text.empty() ? empty : fromText(text);
  }
  const int64_t value = rows::Number(t.current, field.offset);
  if (value == kEmpty)
    return empty;
  return field.type == TFieldType::Integer ? fromInteger(value) : fromHundredths(value);
}

}  // namespace

int TnField::AsInteger() const {
  const rows::FieldDef& field = table_->impl_->Field(index_);
  return Read<int>(
      *table_->impl_, field, 0, [](int64_t value) { return static_cast<int>(value); },
      [&](int64_t hundredths) {
        // Rounding comes before the range check: 1250 hundredths (12.50) read as 13 and -1250 as
        // -13, while a Decimal whose whole part exceeds 32 bits raises an exception instead of
        // wrapping.
        return static_cast<int>(rows::CheckedInteger(rows::RoundedHundredths(hundredths), field));
      },
      [](const std::string& text) { return StrToInt(text); });
}

double TnField::AsFloat() const {
  // Exact hundredths below 2^53, so a Decimal reads as the double nearest to it.
  return Read<double>(
      *table_->impl_, table_->impl_->Field(index_), 0.0,
      [](int64_t value) { return static_cast<double>(value); },
      [](int64_t hundredths) { return static_cast<double>(hundredths) / 100.0; },
      [](const std::string& text) { return Variant(text).AsFloat(); });
}

int64_t TnField::AsHundredths() const {
  const rows::FieldDef& field = table_->impl_->Field(index_);
  // Multiplying by 100 cannot overflow, as an Integer field holds at most 32 bits. An empty field
  // gives 0, so callers that must tell it from a stored zero need IsNull.
  return Read<int64_t>(
      *table_->impl_, field, 0, [](int64_t value) { return value * 100; },
      [](int64_t hundredths) { return hundredths; },
      [&](const std::string& text) { return decimal::ParseHundredths(text, field.name); });
}

std::string TnField::AsString() const {
  const auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  if (!t.current)
    return {};
  if (field.type == TFieldType::String)
    return rows::Text(t.current, field.offset);
  const int64_t value = rows::Number(t.current, field.offset);
  // Without this test the kEmpty marker would be printed as if it were a number.
  if (value == kEmpty)
    return {};
  return field.type == TFieldType::Integer ? std::to_string(value)
                                           : decimal::FormatHundredths(value);
}

Variant TnField::AsVariant() const {
  const auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  if (!t.current)
    return {};
  if (field.type == TFieldType::String) {
    const std::string& text = rows::Text(t.current, field.offset);
    return text.empty() ? Variant() : Variant(text);
  }
  const int64_t value = rows::Number(t.current, field.offset);
  if (value == kEmpty)
    return {};
  // A Decimal leaves as a floating-point Variant, 1999 hundredths as 19.99, and an empty slot of
  // either kind as an empty Variant rather than 0.
  return field.type == TFieldType::Integer ? Variant(static_cast<int>(value))
                                           : Variant(static_cast<double>(value) / 100.0);
}

void TnField::SetInteger(int value) {
  auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  switch (field.type) {
    case TFieldType::Integer:
      t.WriteNumber(field, value);
      break;
    case TFieldType::Decimal:
      // Widened before multiplying: 30000000 * 100 is 3000000000, which does not fit a 32-bit int.
      t.WriteNumber(field, static_cast<int64_t>(value) * 100);
      break;
    case TFieldType::String:
      t.WriteText(field, rows::CheckedText(std::to_string(value), field));
      break;
  }
}

void TnField::SetFloat(double value) {
  auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  switch (field.type) {
    case TFieldType::Integer:
      t.WriteNumber(field, rows::RoundedInteger(value, field));
      break;
    case TFieldType::Decimal:
      t.WriteNumber(field, decimal::HundredthsFromDouble(value, field.name));
      break;
    case TFieldType::String:
      // The length limit applies to the text form of the number, so a short String field can
      // refuse a value that a number field would take.
      t.WriteText(field, rows::CheckedText(Variant(value).AsString(), field));
      break;
  }
}

void TnField::SetHundredths(int64_t value) {
  auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  // Checked ahead of the switch, so a value out of range fails alike for Integer, Decimal and
  // String fields.
  decimal::CheckHundredths(value, field.name);
  switch (field.type) {
    case TFieldType::Integer:
      t.WriteNumber(field, rows::CheckedInteger(rows::RoundedHundredths(value), field));
      break;
    case TFieldType::Decimal:
      t.WriteNumber(field, value);
      break;
    case TFieldType::String:
      t.WriteText(field, rows::CheckedText(decimal::FormatHundredths(value), field));
      break;
  }
}

void TnField::SetString(std::string_view value) {
  auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  switch (field.type) {
    case TFieldType::Integer:
      // An empty string empties a number field instead of reaching the parser; the Decimal case
      // does the same.
      t.WriteNumber(field, value.empty() ? kEmpty : StrToInt(std::string(value)));
      break;
    case TFieldType::Decimal:
      t.WriteNumber(field, value.empty() ? kEmpty : decimal::ParseHundredths(value, field.name));
      break;
    case TFieldType::String:
      t.WriteText(field, rows::CheckedText(value, field));
      break;
  }
}

void TnField::SetVariant(const Variant& value) {
  auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  std::string storage;
  // The encoded text may be a view into `storage`, which therefore has to live until Write
  // returns. Passing false keeps the length check that a lookup skips.
  t.Write(field, rows::Encode(field, value, storage, false));
}

void TnField::Clear() {
  auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  // Writes the very values that IsNull tests for: an empty text or kEmpty.
  if (field.type == TFieldType::String)
    t.WriteText(field, {});
  else
    t.WriteNumber(field, kEmpty);
}

}  // namespace nrw
