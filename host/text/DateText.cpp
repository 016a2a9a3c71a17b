// Short date texts of the host's date-times: writing a date in the locale's short date format
// (tokens d, dd, m, mm, yy, yyyy, other characters literal) and reading one back, strictly
// or with a fallback.
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "nrw/DateTime.h"
#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Locale.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"

namespace nrw {
namespace {

// The values 0 to 2 index the seen flags in TryStrToDate, so adding or reordering fields means
// changing that array and its final check as well.
enum class Field { Day, Month, Year };

struct FormatPiece {
  std::optional<Field> field;  // empty for literal text
  size_t width = 0;            // 1 or 2 for day and month, 2 or 4 for the year
  std::string literal;
};

// Cuts the format into runs of one repeated letter, in either case, and the literal text between
// them: "dd.mm.yyyy" gives Day 2, ".", Month 2, ".", Year 4. A run of another length, such as
// "ddd", throws Exception, and no caller here turns that into a failed parse or a fallback.
std::vector<FormatPiece> ParseFormat(const std::string& format) {
  std::vector<FormatPiece> pieces;
  for (size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    if (c != 'd' && c != 'm' && c != 'y') {
      // Neighbouring literal characters share one piece; a new one starts at the beginning or
      // after a field.
      if (pieces.empty() || pieces.back().field)
        pieces.emplace_back();
      pieces.back().literal += format[i++];
      continue;
    }
    size_t end = i;
    while (end < format.size() &&
           std::tolower(static_cast<unsigned char>(format[end])) == static_cast<unsigned char>(c))
      ++end;
    FormatPiece piece;
    piece.width = end - i;
    piece.field = c == 'd' ? Field::Day : c == 'm' ? Field::Month : Field::Year;
    const bool valid = piece.field == Field::Year ? (piece.width == 2 || piece.width == 4)
                                                  : (piece.width == 1 || piece.width == 2);
    if (!valid)
      throw Exception(TrFormat("Unsupported short date format '{}'", format));
    pieces.push_back(std::move(piece));
    i = end;
  }
  return pieces;
}

// Pads with zeros but does not cut: 5 at width 2 gives "05", 12 at width 1 gives "12".
std::string Digits(int value, size_t width) {
  std::string text = std::to_string(value < 0 ? -value : value);
  if (text.size() < width)
    text.insert(0, width - text.size(), '0');
  return value < 0 ? "-" + text : text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Walks the pieces and the stripped text in step, with pos as the next unread character. Text that
// does not fit gives an empty result; a format that ParseFormat refuses still throws.
std::optional<TDateTime> TryStrToDate(const std::string& text, const LocaleSettings& settings) {
  const std::vector<FormatPiece> pieces = ParseFormat(settings.shortDateFormat);
  const std::string_view body = StripBlanks(text);
  if (body.empty())
    return std::nullopt;
  size_t pos = 0;
  const size_t end = body.size();
  int day = 0, month = 0, year = 0;
  bool seen[3] = {false, false, false};
  for (const FormatPiece& piece : pieces) {
    if (!piece.field) {
      if (pos + piece.literal.size() > end ||
          body.compare(pos, piece.literal.size(), piece.literal) != 0)
        return std::nullopt;
      pos += piece.literal.size();
      continue;
    }
    const Field field = *piece.field;
    // The piece's width is not consulted when reading, so "d" accepts "05" and "dd" accepts "5".
    // The digit limit is what separates fields that touch: "01022024" under "ddmmyyyy" reads as 1,
    // 2 and 2024.
    const size_t maxDigits = field == Field::Year ? 4 : 2;
    size_t digitsEnd = pos;
    while (digitsEnd < end && digitsEnd - pos < maxDigits && IsDigit(body[digitsEnd]))
      ++digitsEnd;
    const size_t count = digitsEnd - pos;
    int value = 0;
    if (count == 0)
      return std::nullopt;
    // The range holds one to four digits, so the conversion cannot fail or overflow and its result
    // needs no test.
    std::from_chars(body.data() + pos, body.data() + digitsEnd, value);
    pos = digitsEnd;
    switch (field) {
      case Field::Day:
        day = value;
        break;
      case Field::Month:
        month = value;
        break;
      case Field::Year:
        // Years take two or four digits. Two digits mean 2000 to 2099, so "24" gives 2024 and "99"
        // gives 2099.
        if (count != 2 && count != 4)
          return std::nullopt;
        year = count == 2 ? 2000 + value : value;
        break;
    }
    seen[static_cast<int>(field)] = true;
  }
  // Refuses leftover text, a format that lacks the day, month or year, and the year 0000.
  if (pos != end || !seen[0] || !seen[1] || !seen[2] || year < 1)
    return std::nullopt;
  try {
    // Day and month ranges are left to EncodeDate, whose error for a date such as 31 April becomes
    // an empty result.
    return EncodeDate(year, month, day);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

std::string DateToStr(TDateTime value, const LocaleSettings& settings) {
  const DateParts parts = DecodeDateTime(value);
  std::string text;
  for (const FormatPiece& piece : ParseFormat(settings.shortDateFormat)) {
    if (!piece.field) {
      text += piece.literal;
    } else if (*piece.field == Field::Day) {
      text += Digits(parts.day, piece.width);
    } else if (*piece.field == Field::Month) {
      text += Digits(parts.month, piece.width);
    } else if (piece.width == 2) {
      text += Digits(parts.year % 100, 2);
    } else {
      text += Digits(parts.year, 4);
    }
  }
  return text;
}

TDateTime StrToDate(const std::string& text, const LocaleSettings& settings) {
  if (const std::optional<TDateTime> value = TryStrToDate(text, settings))
    return *value;
  throw EConvertError(
      TrFormat("'{}' is not a valid date ({})", ShownValue(text), settings.shortDateFormat));
}

// The fallback covers blank, malformed and impossible dates, but not an unsupported format, which
// throws.
TDateTime StrToDateDef(const std::string& text, TDateTime fallback,
                       const LocaleSettings& settings) {
  return TryStrToDate(text, settings).value_or(fallback);
}

}  // namespace nrw
