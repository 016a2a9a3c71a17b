// The form, its checks, its runs and its presets over HTTP.
#include "app/WebFormRoutes.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <optional>

#include "app/UsageError.h"
#include "app/WebRefusal.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// The item values of a form (fields not starting with '_'), each at most once.
FormValues ItemValues(const FormFields& fields) {
  FormValues values;
  for (const auto& [name, value] : fields) {
    if (name.front() == '_')
      continue;
    for (const auto& [seen, ignored] : values) {
      if (seen == name)
        throw HttpRefusal(400, TrFormat("the parameter '{}' is given twice", name));
    }
    values.emplace_back(name, value);
  }
  return values;
}

std::string Field(const FormFields& fields, const std::string& name) {
  for (const auto& [field, value] : fields) {
    if (field == name)
      return value;
  }
  return {};
}

// Types the values; an unknown item is a malformed request.
std::vector<FieldMessage> TypeValues(WebForm& form, const FormValues& values) {
  try {
    return form.Type(values);
  } catch (const UsageError& error) {
    throw HttpRefusal(400, error.Message());
  }
}

void SendForm(const RequestLocale& locale, const FormPage& page, Response& response,
              int status = 200) {
  response.status = status;
  response.set_content(RenderFormPage(*locale.texts, page), kHtmlType);
}

}  // namespace

WebFormRoutes::WebFormRoutes(const WebServerSettings& settings, const WebLocales& locales,
                             const WebAdmission& admission, ReportRuns& runs)
    : settings_(settings),
      locales_(locales),
      admission_(admission),
      presets_(settings.presetFolder),
      runs_(runs) {}

std::unique_ptr<WebForm> WebFormRoutes::OpenWebForm(const RequestLocale& locale) const {
  return std::make_unique<WebForm>(settings_.report, ResolveToday(settings_.today),
                                   locale.settings);
}

FormPage WebFormRoutes::PageOf(WebForm& form, const RequestLocale& locale, const Request& request,
                               Response& response) const {
  FormPage page;
  page.title = form.Report().Definition().title;
  page.rows = form.Rows();
  page.csrf = admission_.CsrfField(request, response);
  page.presets = presets_.Names();
  page.dateFormat = locale.settings.shortDateFormat;
  return page;
}

void WebFormRoutes::ShowForm(const Request& request, Response& response) const {
  const RequestLocale& locale = locales_.Of(request);
  std::unique_ptr<WebForm> form = OpenWebForm(locale);
  std::string presetName;
  std::string notice;
  std::vector<FieldMessage> refused;
  if (request.has_param("preset")) {
    presetName = request.get_param_value("preset");
    Preset preset;
    try {
      preset = presets_.Load(presetName);
    } catch (const UsageError& error) {
      throw HttpRefusal(404, error.Message());
    }
    if (preset.report != settings_.report)
      throw HttpRefusal(404, TrFormat("the preset '{}' belongs to another report", presetName));
    // A value its editor refuses (the file was edited by hand) shows its message.
    refused = TypeValues(*form, form->FromPreset(preset.parameters));
    if (request.has_param("saved"))
      notice = locale.texts->presetSaved;
  }
  FormPage page = PageOf(*form, locale, request, response);
  for (const FieldMessage& message : refused)
    page.messages.emplace(message.item, message.message);
  page.preset = presetName;
  page.notice = notice;
  SendForm(locale, page, response);
}

void WebFormRoutes::Check(const Request& request, std::string_view body, Response& response) const {
  const FormFields fields = admission_.PostedFields(request, body);
  std::unique_ptr<WebForm> form = OpenWebForm(locales_.Of(request));
  const std::string left = Field(fields, "_item");
  const std::vector<FieldMessage> refused = TypeValues(*form, ItemValues(fields));
  std::optional<FieldMessage> answer;
  for (const FieldMessage& message : refused) {
    if (message.item == left)
      answer = message;
  }
  if (!answer) {
    try {
      answer = form->Leave(left);
    } catch (const UsageError& error) {
      throw HttpRefusal(400, error.Message());
    }
  }
  json reply{{"left", left}, {"item", nullptr}, {"message", nullptr}};
  if (answer) {
    reply["item"] = answer->item;
    reply["message"] = answer->message;
  }
  response.set_content(reply.dump(), kJsonType);
}

void WebFormRoutes::Run(const Request& request, std::string_view body, Response& response) const {
  const FormFields fields = admission_.PostedFields(request, body);
  const RequestLocale& locale = locales_.Of(request);
  std::unique_ptr<WebForm> form = OpenWebForm(locale);
  std::vector<FieldMessage> refused = TypeValues(*form, ItemValues(fields));
  if (refused.empty()) {
    if (std::optional<FieldMessage> message = form->LeaveEvery())
      refused.push_back(*message);
  }
  if (!refused.empty()) {
    FormPage page = PageOf(*form, locale, request, response);
    for (const FieldMessage& message : refused)
      page.messages.emplace(message.item, message.message);
    page.notice = locale.texts->refused;
    SendForm(locale, page, response, 422);
    return;
  }
  FormPage page = PageOf(*form, locale, request, response);
  try {
    const std::shared_ptr<ReportRun> run = runs_.Start(form->Release(), locale.settings);
    response.set_redirect("/runs/" + run->Id(), 303);
  } catch (const RunsBusy&) {
    // The form is gone with the refused run; open it again to show what was sent.
    form = OpenWebForm(locale);
    TypeValues(*form, ItemValues(fields));
    page.rows = form->Rows();
    page.notice = fmt::format(fmt::runtime(locale.texts->busy), runs_.MaxRunning());
    SendForm(locale, page, response, 429);
  }
}

void WebFormRoutes::SavePreset(const Request& request, std::string_view body,
                               Response& response) const {
  const FormFields fields = admission_.PostedFields(request, body);
  const RequestLocale& locale = locales_.Of(request);
  const std::string name = Field(fields, "_preset");
  std::unique_ptr<WebForm> form = OpenWebForm(locale);
  const std::vector<FieldMessage> refused = TypeValues(*form, ItemValues(fields));
  std::string problem;
  try {
    PresetStore::CheckName(name);
  } catch (const UsageError& error) {
    problem = error.Message();
  }
  if (!problem.empty() || !refused.empty()) {
    FormPage page = PageOf(*form, locale, request, response);
    for (const FieldMessage& message : refused)
      page.messages.emplace(message.item, message.message);
    page.preset = name;
    page.notice = problem.empty() ? locale.texts->refused : problem;
    SendForm(locale, page, response, problem.empty() ? 422 : 400);
    return;
  }
  presets_.Save(name, Preset{settings_.report, form->PresetValues()});
  response.set_redirect("/?preset=" + name + "&saved=1", 303);
}

}  // namespace nrw::app
