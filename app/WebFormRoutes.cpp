// The form, its checks, its runs and its presets over HTTP.
#include "app/WebFormRoutes.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

#include "app/UsageError.h"
#include "app/WebRefusal.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// How long a run's start waits for the run to have written its statements, so that an item
// it refuses comes back with the form rather than on the run's page.
constexpr std::chrono::seconds kRunStartWait{2};

// The item values of a form (fields not starting with '_'), each at most once.
FormValues ItemValues(const FormFields& fields) {
  // The values keep the order in which they were posted, and an empty value is kept like any
  // other.
  FormValues values;
  for (const auto& [name, value] : fields) {
    // Names such as _csrf, _item and _preset carry the page's own data. Passed on, they would
    // reach TypeValues as unknown items and fail the whole request with 400.
    if (name.front() == '_')
      continue;
    // A repeated name is refused instead of letting the first or last value win, so what is
    // checked is also what is run.
    for (const auto& [seen, ignored] : values) {
      if (seen == name)
        throw HttpRefusal(400, TrFormat("the parameter '{}' is given twice", name));
    }
    values.emplace_back(name, value);
  }
  return values;
}

// The first field of that name wins. A missing field gives an empty text, so callers cannot tell
// it from one that was sent empty.
std::string Field(const FormFields& fields, const std::string& name) {
  for (const auto& [field, value] : fields) {
    if (field == name)
      return value;
  }
  return {};
}

// Types the values; an unknown item is a malformed request.
std::vector<FieldMessage> TypeValues(WebForm& form, const FormValues& values) {
  // There are two kinds of refusal here. A value its editor refuses is returned as a message for
  // the page, while a UsageError ends the request with 400.
  try {
    return form.Type(values);
  } catch (const UsageError& error) {
    throw HttpRefusal(400, error.Message());
  }
}

// Callers pass 422 for refused items, 429 when no run can start now and 400 for a bad preset name.
// The page is sent in full with each of them.
void SendForm(const RequestLocale& locale, const FormPage& page, Response& response,
              int status = 200) {
  response.status = status;
  response.set_content(RenderFormPage(*locale.texts, page), kHtmlType);
}

// Without a signed-in user there is no limit, the same as for a user whose companies are all of
// them.
bool LimitedUser(const std::optional<SignedInUser>& user) {
  return user && !user->companies.All();
}

}  // namespace

WebFormRoutes::WebFormRoutes(const WebServerSettings& settings, const WebLocales& locales,
                             const WebAdmission& admission, ReportRuns& runs, AuditTrail* audit,
                             CompanyNames& companies)
    : settings_(settings),
      locales_(locales),
      admission_(admission),
      runs_(runs),
      audit_(audit),
      companies_(companies) {}

// With the folder "presets", a user named ana gets the store "presets/ana", and a server without
// users keeps its presets in "presets" itself.
PresetStore WebFormRoutes::PresetsOf(const std::optional<SignedInUser>& user) const {
  // A user's name is a plain file name (UsersFile.h).
  return user ? PresetStore((std::filesystem::path(settings_.presetFolder) / user->name).string())
              : PresetStore(settings_.presetFolder);
}

std::unique_ptr<WebForm> WebFormRoutes::OpenWebForm(const RequestLocale& locale,
                                                    const std::optional<SignedInUser>& user) const {
  // The day is resolved again for each form opened, not kept from the server's start. The company
  // default below is set only where the report has that item.
  auto form =
      std::make_unique<WebForm>(settings_.report, ResolveToday(settings_.today), locale.settings);
  // A limited user's company filter starts as their companies.
  if (user && LimitedUser(user) && form->Report().GetParams().Param(kCompanyItem) != nullptr)
    form->SetDefault(kCompanyItem, user->companies.Text());
  return form;
}

// The rows are read from the form at the time of the call, so values must be typed before it.
// Messages, notice and preset name are left for the caller to fill in.
FormPage WebFormRoutes::PageOf(WebForm& form, const RequestLocale& locale, const Request& request,
                               Response& response, const std::optional<SignedInUser>& user) const {
  FormPage page;
  page.title = form.Report().Definition().title;
  page.rows = form.Rows();
  // The token is set before the user below, whose sign-out form carries the same one.
  page.csrf = admission_.CsrfField(request, response);
  page.presets = PresetsOf(user).Names();
  page.dateFormat = locale.settings.shortDateFormat;
  if (user)
    page.user = PageUser{user->name, user->role == UserRole::Administrador, page.csrf};
  // companyItem stays empty for everyone else, and the page writer takes that as the sign to show
  // no company note or suggestions.
  if (user && LimitedUser(user)) {
    page.companyItem = kCompanyItem;
    page.companies = companies_.Allowed(user->companies);
  }
  return page;
}

// A user of companies 1 and 2 who asks for 2 and 3 is left with 2, and one who asks for 3 alone
// gets a message. Nothing is returned when the filter is acceptable or no limit applies.
std::optional<FieldMessage> WebFormRoutes::LimitCompanies(WebForm& form,
                                                          const std::optional<SignedInUser>& user,
                                                          bool apply) const {
  if (!user || !LimitedUser(user) || form.Report().GetParams().Param(kCompanyItem) == nullptr)
    return std::nullopt;
  const std::string asked = form.Value(kCompanyItem);
  std::optional<std::string> limited;
  // Text that cannot be read as company codes becomes a message next to the item, not a failed
  // request.
  try {
    limited = user->companies.Limit(asked);
  } catch (const UsageError& error) {
    return FieldMessage{kCompanyItem, error.Message()};
  }
  if (!limited)
    return FieldMessage{kCompanyItem,
                        TrFormat("you may not report on any of these companies; yours: {}",
                                 user->companies.Text())};
  // Without `apply` the form keeps what was asked. Check wants just the answer, while Run needs
  // the filter itself cut down before the report starts.
  if (apply)
    form.Replace(kCompanyItem, *limited);
  return std::nullopt;
}

void WebFormRoutes::ShowForm(const Request& request, Response& response) const {
  const RequestLocale& locale = locales_.Of(request);
  const std::optional<SignedInUser> user = admission_.User(request);
  std::unique_ptr<WebForm> form = OpenWebForm(locale, user);
  std::string presetName;
  std::string notice;
  std::vector<FieldMessage> refused;
  // A preset takes precedence: when both parameters are given, `run` is ignored.
  if (request.has_param("preset")) {
    presetName = request.get_param_value("preset");
    Preset preset;
    try {
      preset = PresetsOf(user).Load(presetName);
    } catch (const UsageError& error) {
      throw HttpRefusal(404, error.Message());
    }
    // The report is compared because a preset file names the report it was saved for, and its
    // values are for that report's items.
    if (preset.report != settings_.report)
      throw HttpRefusal(404, TrFormat("the preset '{}' belongs to another report", presetName));
    // A value its editor refuses (the file was edited by hand) shows its message.
    refused = TypeValues(*form, form->FromPreset(preset.parameters));
    // SavePreset redirects here with saved=1, so the notice appears on the freshly loaded form.
    if (request.has_param("saved"))
      notice = locale.texts->presetSaved;
  } else if (request.has_param("run")) {
    // A new run from the entries of one of this session's runs.
    const std::shared_ptr<ReportRun> run = runs_.Find(request.get_param_value("run"));
    // With users, entries come back only to the session that started the run. An unknown id, or a
    // run of another session, shows the form with its defaults and no error.
    if (run && (!user || run->Origin().session == user->session))
      refused = TypeValues(*form, run->Origin().entries);
  }
  FormPage page = PageOf(*form, locale, request, response, user);
  for (const FieldMessage& message : refused)
    page.messages.emplace(message.item, message.message);
  page.preset = presetName;
  page.notice = notice;
  SendForm(locale, page, response);
}

// Nothing is kept between checks: every call types all the posted items into a new form, then
// answers for the one being left.
void WebFormRoutes::Check(const Request& request, std::string_view body, Response& response) const {
  const FormFields fields = admission_.PostedFields(request, body);
  const std::optional<SignedInUser> user = admission_.User(request);
  std::unique_ptr<WebForm> form = OpenWebForm(locales_.Of(request), user);
  const std::string left = Field(fields, "_item");
  const std::vector<FieldMessage> refused = TypeValues(*form, ItemValues(fields));
  std::optional<FieldMessage> answer;
  // Refusals of other items are passed over here; they are answered when those items are left, or
  // by Run.
  for (const FieldMessage& message : refused) {
    if (message.item == left)
      answer = message;
  }
  // The limit is asked only once the value could be typed, and before the item's own checks on
  // leaving.
  if (!answer && left == kCompanyItem)
    answer = LimitCompanies(*form, user, false);
  if (!answer) {
    try {
      answer = form->Leave(left);
    } catch (const UsageError& error) {
      throw HttpRefusal(400, error.Message());
    }
  }
  // All three keys are in every reply. A null item and message mean that the item was accepted.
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
  const std::optional<SignedInUser> user = admission_.User(request);
  const FormValues entries = ItemValues(fields);
  std::unique_ptr<WebForm> form = OpenWebForm(locale, user);
  std::vector<FieldMessage> refused = TypeValues(*form, entries);
  // Each step runs only if the one before refused nothing: typing, then the checks of every item,
  // then the company limit. Being last, the limit cuts down what the form holds just before the
  // run.
  if (refused.empty()) {
    if (std::optional<FieldMessage> message = form->LeaveEvery())
      refused.push_back(*message);
  }
  if (refused.empty()) {
    if (std::optional<FieldMessage> message = LimitCompanies(*form, user, true)) {
      // The form still holds the filter that was asked, since a refusal replaces nothing.
      RecordEvent(audit_, request, "refused", user,
                  {{"reason", "companies"}, {"asked", form->Value(kCompanyItem)}});
      refused.push_back(*message);
    }
  }
  if (!refused.empty()) {
    FormPage page = PageOf(*form, locale, request, response, user);
    for (const FieldMessage& message : refused)
      page.messages.emplace(message.item, message.message);
    page.notice = locale.texts->refused;
    SendForm(locale, page, response, 422);
    return;
  }
  // The page is built while the form is still here, because Release gives its report to the run.
  // It is used only if the runs are busy.
  FormPage page = PageOf(*form, locale, request, response, user);
  // Without a user the session is 0 and the name empty. The entries are those sent, not the
  // cut-down filter, so a form reopened from this run shows what was typed.
  RunOrigin origin{user ? user->session : 0, user ? user->name : std::string(), request.remote_addr,
                   entries};
  try {
    const std::shared_ptr<ReportRun> run =
        runs_.Start(form->Release(), locale.settings, std::move(origin));
    // A refusal within the two seconds comes back with the form; otherwise the browser goes on to
    // the run's page.
    const RunProgress progress = run->WaitPastStart(kRunStartWait);
    if (progress.refusal) {
      ShowRefusedRun(request, response, *run);
      return;
    }
    // A 303 makes the browser fetch the run's page with GET, so reloading it does not start
    // another run.
    response.set_redirect("/runs/" + run->Id(), 303);
  } catch (const RunsBusy&) {
    // The form is gone with the refused run; open it again to show what was sent.
    form = OpenWebForm(locale, user);
    // These entries were typed without refusal above, so the result is not looked at. Only the
    // rows and the notice of the page are replaced.
    TypeValues(*form, entries);
    page.rows = form->Rows();
    page.notice = fmt::format(fmt::runtime(locale.texts->busy), runs_.MaxRunning());
    SendForm(locale, page, response, 429);
  }
}

void WebFormRoutes::ShowRefusedRun(const Request& request, Response& response,
                                   const ReportRun& run) const {
  const RequestLocale& locale = locales_.Of(request);
  const std::optional<SignedInUser> user = admission_.User(request);
  std::unique_ptr<WebForm> form = OpenWebForm(locale, user);
  // The run has taken its own form, so a new one is filled from the entries. They passed typing
  // before the run started.
  TypeValues(*form, run.Origin().entries);
  FormPage page = PageOf(*form, locale, request, response, user);
  const RunProgress progress = run.Progress();
  if (progress.refusal)
    page.messages.emplace(progress.refusal->item, progress.refusal->message);
  page.notice = locale.texts->refused;
  SendForm(locale, page, response, 422);
}

void WebFormRoutes::SavePreset(const Request& request, std::string_view body,
                               Response& response) const {
  const FormFields fields = admission_.PostedFields(request, body);
  const RequestLocale& locale = locales_.Of(request);
  const std::optional<SignedInUser> user = admission_.User(request);
  const std::string name = Field(fields, "_preset");
  std::unique_ptr<WebForm> form = OpenWebForm(locale, user);
  // Saving needs only values that can be typed. The checks on leaving and the company limit are
  // left to Run.
  const std::vector<FieldMessage> refused = TypeValues(*form, ItemValues(fields));
  std::string problem;
  // The name is checked even when items were refused, so one answer shows both. A bad name then
  // decides the notice and the status, 400 over 422.
  try {
    PresetStore::CheckName(name);
  } catch (const UsageError& error) {
    problem = error.Message();
  }
  if (!problem.empty() || !refused.empty()) {
    FormPage page = PageOf(*form, locale, request, response, user);
    for (const FieldMessage& message : refused)
      page.messages.emplace(message.item, message.message);
    page.preset = name;
    page.notice = problem.empty() ? locale.texts->refused : problem;
    SendForm(locale, page, response, problem.empty() ? 422 : 400);
    return;
  }
  PresetsOf(user).Save(name, Preset{settings_.report, form->PresetValues()});
  // The event is recorded after Save returns, so a save that throws leaves no such event.
  RecordEvent(audit_, request, "preset-saved", user, {{"preset", name}});
  response.set_redirect("/?preset=" + name + "&saved=1", 303);
}

}  // namespace nrw::app
