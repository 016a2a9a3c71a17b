// Strict conversions of field texts. Results hold dates as ISO text and numbers in their
// own storage classes, so these run only when a field is read as another kind.
#include "data/FieldText.h"

#include <charconv>
#include <string>

#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw {
namespace {

[[noreturn]] void Fail(std::string_view field, std::string_view text, const char* what) {
  throw EConvertError(TrFormat("Field '{}': '{}' {}", field, ShownValue(text), what));
}

}  // namespace

int64_t FieldTextAsInteger(std::string_view text, std::string_view field) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    Fail(field, text, Tr("is not a valid integer value"));
  return value;
}

double FieldTextAsFloat(std::string_view text, std::string_view field) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    Fail(field, text, Tr("is not a valid floating point value"));
  return value;
}

TDateTime FieldTextAsDateTime(std::string_view text, std::string_view field) {
  if (text.empty())
    return 0;
  TDateTime value = 0;
  if (!TryParseIso(text, value))
    Fail(field, text, Tr("is not a valid date"));
  return value;
}

std::string_view FormatShortestFloat(double value, char (&buffer)[32]) {
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string_view(buffer, result.ptr - buffer);
}

}  // namespace nrw
