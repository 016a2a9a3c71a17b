// Conversions and ordering of the host's variant value.
#include "nrw/Variant.h"

#include <charconv>
#include <cmath>

#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Format.h"
#include "nrw/Messages.h"

namespace nrw {
namespace {

// The kinds that Compare puts on one number line. A DateTime belongs here because its box holds a
// plain number, so it can be compared with an Integer or a Number.
bool IsNumeric(Variant::Kind kind) {
  return kind == Variant::Kind::Integer || kind == Variant::Kind::Number ||
         kind == Variant::Kind::DateTime;
}

}  // namespace

int64_t Variant::AsInteger() const {
  switch (kind()) {
    case Kind::Empty:
      return 0;
    case Kind::Integer:
      return std::get<int64_t>(value_);
    case Kind::Number:
      // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
      return std::llround(std::get<double>(value_));
    case Kind::DateTime:
      // The cast drops the fraction, which is the time of day, instead of rounding it: 45000.75
      // gives 45000, where a Number of the same value gives 45001.
      return static_cast<int64_t>(std::get<DateTimeBox>(value_).value);
    case Kind::Text:
      return StrToInt(std::get<std::string>(value_));
  }
  return 0;
}

double Variant::AsFloat() const {
  switch (kind()) {
    case Kind::Empty:
      return 0.0;
    case Kind::Integer:
      return static_cast<double>(std::get<int64_t>(value_));
    case Kind::Number:
      return std::get<double>(value_);
    case Kind::DateTime:
      return std::get<DateTimeBox>(value_).value;
    case Kind::Text: {
      const std::string& text = std::get<std::string>(value_);
      double result = 0.0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
      // The whole text must be consumed: "12.5x" stops at the x and raises, and so does empty
      // text, unlike an Empty value, which reads as 0.
      if (error != std::errc() || end != text.data() + text.size())
        throw EConvertError(TrFormat("'{}' is not a valid floating point value", ShownValue(text)));
      return result;
    }
  }
  return 0.0;
}

std::string Variant::AsString() const {
  switch (kind()) {
    case Kind::Empty:
      return {};
    case Kind::Integer:
      return std::to_string(std::get<int64_t>(value_));
    case Kind::Number: {
      // Without a precision, to_chars writes the shortest text that reads back as the same double,
      // so 0.1 gives "0.1"; 32 characters hold any double in that form.
      char buffer[32];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value_));
      return std::string(buffer, result.ptr);
    }
    case Kind::DateTime: {
      const TDateTime value = std::get<DateTimeBox>(value_).value;
      return HasTimeOfDay(value) ? FormatIsoDateTime(value) : FormatIsoDate(value);
    }
    case Kind::Text:
      return std::get<std::string>(value_);
  }
  return {};
}

TDateTime Variant::AsDateTime() const {
  if (kind() == Kind::Text) {
    TDateTime value = 0;
    const std::string& text = std::get<std::string>(value_);
    if (!TryParseIso(text, value))
      throw EConvertError(TrFormat("'{}' is not a valid date", ShownValue(text)));
    return value;
  }
  return AsFloat();
}

// Orders by kind first: Empty, then the numeric kinds, then Text.
int Variant::Compare(const Variant& a, const Variant& b) {
  const Kind ka = a.kind(), kb = b.kind();
  if (ka == Kind::Empty || kb == Kind::Empty) {
    // Two empties give 0 - 0 = 0; an empty `a` against 5 gives 0 - 1 = -1.
    return (ka == Kind::Empty ? 0 : 1) - (kb == Kind::Empty ? 0 : 1);
  }
  if (IsNumeric(ka) && IsNumeric(kb)) {
    // Compared as integers, since a double cannot tell 9007199254740993 from 9007199254740992.
    if (ka == Kind::Integer && kb == Kind::Integer) {
      const int64_t x = std::get<int64_t>(a.value_), y = std::get<int64_t>(b.value_);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.AsFloat(), y = b.AsFloat();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ka == Kind::Text && kb == Kind::Text) {
    return std::get<std::string>(a.value_).compare(std::get<std::string>(b.value_)) < 0
               ? -1
               : (std::get<std::string>(a.value_) == std::get<std::string>(b.value_) ? 0 : 1);
  }
  // Exactly one side is Text here, and it is not parsed: the number 10 sorts before the text "9".
  return ka == Kind::Text ? 1 : -1;
}

}  // namespace nrw
