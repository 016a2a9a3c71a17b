// Date texts: the short date forms of pt-BR and en-US and ISO text. A date that is read
// must be written back to a text that reads as the same date, and the lenient reading must
// agree with the strict one.
// First byte: odd selects en-US, even pt-BR.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "nrw/DateTime.h"
#include "nrw/Exception.h"
#include "nrw/Locale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  static const nrw::LocaleSettings portuguese = nrw::LocaleSettings::FromTag("pt-BR");
  static const nrw::LocaleSettings english = nrw::LocaleSettings::FromTag("en-US");
  const nrw::LocaleSettings& settings = data[0] & 1 ? english : portuguese;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The lenient reading gives the strict one's date, or the fallback (no whole day, so
  // never a date read) where the strict one refuses.
  constexpr nrw::TDateTime kFallback = -12345.5;
  nrw::TDateTime strict = kFallback;
  try {
    strict = nrw::StrToDate(text, settings);
    const std::string written = nrw::DateToStr(strict, settings);
    FUZZ_CHECK(nrw::StrToDate(written, settings) == strict, text + " -> " + written);
  } catch (const nrw::EConvertError&) {
  }
  FUZZ_CHECK(nrw::StrToDateDef(text, kFallback, settings) == strict, text);

  nrw::TDateTime iso = 0;
  if (nrw::TryParseIso(text, iso)) {
    const std::string written = nrw::FormatIsoDateTime(iso);
    nrw::TDateTime again = 0;
    FUZZ_CHECK(nrw::TryParseIso(written, again), text + " -> " + written);
    FUZZ_CHECK(nrw::FormatIsoDateTime(again) == written, text + " -> " + written);
  }
  return 0;
}
