// The HTML pages of `nrw serve`: the parameter form, a run (its progress, then its report
// with its downloads) and a page for an error. Every text that comes from the report, the
// database or the request is escaped; pages load only the server's own style sheet and
// script.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/ReportRuns.h"
#include "app/WebForm.h"
#include "app/WebTexts.h"

namespace nrw::app {

struct FormPage {
  std::string title;
  std::vector<std::vector<WebField>> rows;
  std::map<std::string, std::string> messages;  // item name -> message shown next to it
  std::string csrf;
  std::vector<std::string> presets;
  std::string preset;  // name given to the preset, shown in its box
  std::string notice;  // a line above the form (a refusal, a preset saved)
  std::string dateFormat;
};

struct Download {
  std::string label;  // "PDF", "Texto"
  std::string href;
};

struct RunPage {
  std::string title;
  std::string runId;
  RunProgress progress;
  std::string csrf;
  std::string progressText;
  std::string reportHtml;  // the report as HTML to show in the page, when finished
  bool noData = false;     // finished without a printed line
  std::vector<Download> downloads;
};

std::string RenderFormPage(const WebTexts& texts, const FormPage& page);
std::string RenderRunPage(const WebTexts& texts, const RunPage& page);
std::string RenderMessagePage(const WebTexts& texts, const std::string& title,
                              const std::string& message);

// "3 statements executed" or "120 of 480 rows printed", in the front end's words.
std::string ProgressText(const WebTexts& texts, const RunProgress& progress);

}  // namespace nrw::app
