// Number masks: any mask and value, in pt-BR. A mask is refused with Exception or gives a
// text; a mask of zeros only writes every whole number below 10^15 with its digits, at
// least as many as the mask has.
// Input: 8 bytes of a double, then the mask; FormatTime takes the mask for its hours.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "nrw/Exception.h"
#include "nrw/Format.h"
#include "nrw/Locale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(double))
    return 0;
  static const nrw::LocaleSettings portuguese = nrw::LocaleSettings::FromTag("pt-BR");
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  const std::string mask(reinterpret_cast<const char*>(data) + sizeof value, size - sizeof value);

  try {
    const std::string text = nrw::FormatFloat(mask, value, portuguese);
    const bool zerosOnly = !mask.empty() && mask.find_first_not_of('0') == std::string::npos;
    if (zerosOnly && std::isfinite(value) && value >= 0 && value < 1e15 &&
        value == std::floor(value)) {
      std::string digits = std::to_string(static_cast<int64_t>(value));
      if (digits.size() < mask.size())
        digits.insert(0, mask.size() - digits.size(), '0');
      FUZZ_CHECK(text == digits, mask + " " + std::to_string(value) + " -> " + text);
    }
  } catch (const nrw::Exception&) {
  }
  try {
    nrw::FormatTime(static_cast<int64_t>(std::isfinite(value) ? std::fmod(value, 1e12) : 0), mask,
                    "0");
  } catch (const nrw::Exception&) {
  }
  return 0;
}
