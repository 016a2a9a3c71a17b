// The web front end's own words, in the languages it offers (pt-BR and en-US), and the
// choice of one from --locale or a browser's Accept-Language header. The report's own texts
// (captions, messages, the report) are the report's and are not translated.
#pragma once

#include <string>
#include <string_view>

namespace nrw::app {

struct WebTexts {
  const char* lang;  // the page's lang attribute
  const char* run;
  const char* cancel;
  const char* cancelled;
  const char* failed;
  const char* running;
  const char* statements;  // "{} statements executed"
  const char* rows;        // "{} of {} rows printed"
  const char* download;
  const char* newRun;
  const char* presets;
  const char* presetName;
  const char* savePreset;
  const char* savePresetAs;
  const char* loadPreset;
  const char* noPresets;
  const char* presetSaved;
  const char* busy;  // "{} reports are running ..."
  const char* refused;
  const char* notFound;
  const char* dateHint;  // "date as {}"
  const char* noScript;
  const char* noData;  // a finished run that printed nothing
};

const WebTexts& TextsFor(std::string_view localeTag);

// The locale tag for a request: `fixed` when not empty, else the first language of
// `acceptLanguage` (by quality) that is Portuguese or English, else pt-BR.
std::string ChooseLocale(const std::string& fixed, std::string_view acceptLanguage);

}  // namespace nrw::app
