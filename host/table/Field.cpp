// TnField: reading and writing one field of a table's current row, through the
// conversions of the field's type.
#include "nrw/ClientDataSet.h"

#include "nrw/Format.h"
#include "table/FieldConversions.h"
#include "table/TableState.h"
#include "text/DecimalText.h"

namespace nrw {

using rows::kEmpty;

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
  return field.type == TFieldType::String ? rows::Text(t.current, field.offset).empty()
                                          : rows::Number(t.current, field.offset) == kEmpty;
}

int TnField::AsInteger() const {
  const auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  if (!t.current)
    return 0;
  switch (field.type) {
    case TFieldType::Integer: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0 : static_cast<int>(value);
    }
    case TFieldType::Decimal: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty
                 ? 0
                 : static_cast<int>(rows::CheckedInteger(rows::RoundedHundredths(value), field));
    }
    case TFieldType::String: {
      const std::string& text = rows::Text(t.current, field.offset);
      return text.empty() ? 0 : StrToInt(text);
    }
  }
  return 0;
}

double TnField::AsFloat() const {
  const auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  if (!t.current)
    return 0.0;
  switch (field.type) {
    case TFieldType::Integer: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0.0 : static_cast<double>(value);
    }
    case TFieldType::Decimal: {
      // Exact hundredths below 2^53, so this is the double nearest to the decimal.
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0.0 : static_cast<double>(value) / 100.0;
    }
    case TFieldType::String: {
      const std::string& text = rows::Text(t.current, field.offset);
      return text.empty() ? 0.0 : Variant(text).AsFloat();
    }
  }
  return 0.0;
}

int64_t TnField::AsHundredths() const {
  const auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  if (!t.current)
    return 0;
  switch (field.type) {
    case TFieldType::Integer: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0 : value * 100;
    }
    case TFieldType::Decimal: {
      const int64_t value = rows::Number(t.current, field.offset);
      return value == kEmpty ? 0 : value;
    }
    case TFieldType::String: {
      const std::string& text = rows::Text(t.current, field.offset);
      return text.empty() ? 0 : decimal::ParseHundredths(text, field.name);
    }
  }
  return 0;
}

std::string TnField::AsString() const {
  const auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  if (!t.current)
    return {};
  if (field.type == TFieldType::String)
    return rows::Text(t.current, field.offset);
  const int64_t value = rows::Number(t.current, field.offset);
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
      t.WriteText(field, rows::CheckedText(Variant(value).AsString(), field));
      break;
  }
}

void TnField::SetHundredths(int64_t value) {
  auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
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
  t.Write(field, rows::Encode(field, value, storage, false));
}

void TnField::Clear() {
  auto& t = *table_->impl_;
  const rows::FieldDef& field = t.Field(index_);
  if (field.type == TFieldType::String)
    t.WriteText(field, {});
  else
    t.WriteNumber(field, kEmpty);
}

}  // namespace nrw
