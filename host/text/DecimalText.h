// Exact conversions of fixed-point decimals held as whole hundredths (18 digits, 2 of them
// after the point) to and from text and doubles. Internal to the host library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nrw::decimal {

// Largest magnitude an 18-digit decimal with 2 places can hold, in hundredths.
inline constexpr int64_t kMaxHundredths = 999'999'999'999'999'999;

// Plain text "12.50", "-0.05": digits, '.', exactly two decimals.
std::string FormatHundredths(int64_t hundredths);

// Parses optional blanks, an optional sign, digits with an optional '.' and fraction, and
// rounds half away from zero to hundredths. Raises EConvertError for anything else and
// Exception (naming `fieldName`) beyond 18 digits.
int64_t ParseHundredths(std::string_view text, std::string_view fieldName);

// Rounds a double half away from zero to hundredths, working on its shortest round-trip
// decimal text, so that 2.675 (stored as 2.67499999...) gives 2.68. Raises Exception for
// NaN, infinities and values beyond 18 digits.
int64_t HundredthsFromDouble(double value, std::string_view fieldName);

// A whole number as hundredths; Exception beyond 18 digits.
int64_t HundredthsFromWhole(int64_t whole, std::string_view fieldName);

// Raises Exception naming `fieldName` when |hundredths| exceeds kMaxHundredths.
void CheckHundredths(int64_t hundredths, std::string_view fieldName);

}  // namespace nrw::decimal
