// The HTML pages of `nrw serve`: the parameter form, a run (its progress, then its report
// with its downloads), the sign-in page, the audit trail and a page for an error. A signed-in
// user's pages name them and offer sign-out. Every text that comes from the report, the
// database or the request is escaped; pages load only the server's own style sheet and
// script.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ReportRuns.h"
#include "app/WebForm.h"
#include "app/WebTexts.h"

namespace nrw::app {

// The signed-in user a page is shown to.
struct PageUser {
  std::string name;
  bool administrator = false;
  std::string csrf;  // for the sign-out form
};

// A company the user may report on: its code and its name.
struct AllowedCompany {
  std::string code;
  std::string name;
};

struct FormPage {
  std::string title;
  std::optional<PageUser> user;
  // For a user limited to some companies: the item of the company filter and those companies.
  std::string companyItem;
  std::vector<AllowedCompany> companies;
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
  std::optional<PageUser> user;
  std::string runId;
  RunProgress progress;
  std::string csrf;
  std::string progressText;
  std::string reportHtml;  // the report as HTML to show in the page, when finished
  bool noData = false;     // finished without a printed line
  std::vector<Download> downloads;
  std::string newRun;  // the form with this run's entries
};

struct SignInPage {
  std::string title;
  std::string csrf;
  std::string name;    // typed before
  std::string notice;  // why the last sign-in failed, or that the user signed out
};

struct AuditPage {
  std::string title;
  std::optional<PageUser> user;
  std::vector<nlohmann::ordered_json> entries;  // newest first
};

std::string RenderFormPage(const WebTexts& texts, const FormPage& page);
std::string RenderRunPage(const WebTexts& texts, const RunPage& page);
std::string RenderSignInPage(const WebTexts& texts, const SignInPage& page);
std::string RenderAuditPage(const WebTexts& texts, const AuditPage& page);
std::string RenderMessagePage(const WebTexts& texts, const std::string& title,
                              const std::string& message);

// "3 of 20 statements executed" (or without the total, before the run says it) and then
// "120 of 480 rows printed", in the front end's words.
std::string ProgressText(const WebTexts& texts, const RunProgress& progress);

}  // namespace nrw::app
