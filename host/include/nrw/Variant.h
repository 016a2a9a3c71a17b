// A small variant value: empty, whole number, number, text or date-time. Used for
// statement parameters, lookup keys and generic field access.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "nrw/DateTime.h"

namespace nrw {

class Variant {
 public:
  enum class Kind { Empty, Integer, Number, Text, DateTime };

  Variant() = default;
  Variant(int value) : value_(static_cast<int64_t>(value)) {}
  Variant(int64_t value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(const char* value) : value_(std::string(value)) {}
  static Variant FromDateTime(TDateTime value) {
    Variant v;
    v.value_ = DateTimeBox{value};
    return v;
  }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsEmpty() const { return kind() == Kind::Empty; }

  // Conversions follow the host's rules: empty reads as 0 / "" / date 0; text converts
  // strictly (EConvertError when it is not a number).
  int64_t AsInteger() const;
  double AsFloat() const;
  std::string AsString() const;
  TDateTime AsDateTime() const;

  // Equality and order for lookups: numbers compare as numbers (integer, number and
  // date-time alike), texts by their bytes; empty sorts first, numbers before texts.
  friend bool operator==(const Variant& a, const Variant& b) { return Compare(a, b) == 0; }
  friend bool operator<(const Variant& a, const Variant& b) { return Compare(a, b) < 0; }
  static int Compare(const Variant& a, const Variant& b);

 private:
  struct DateTimeBox {
    TDateTime value;
  };
  std::variant<std::monostate, int64_t, double, std::string, DateTimeBox> value_;
};

}  // namespace nrw
