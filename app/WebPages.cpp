// Writing the pages as HTML text.
#include "app/WebPages.h"

#include <fmt/format.h>

#include "nrw/HtmlText.h"

namespace nrw::app {

using render::EscapeHtml;
namespace {

// The leading underscore keeps the token out of the item values when the report form is posted.
std::string CsrfField(const std::string& csrf) {
  return "<input type=\"hidden\" name=\"_csrf\" value=\"" + EscapeHtml(csrf) + "\">\n";
}

// Who is signed in, the audit trail for an administrador, and sign-out.
std::string UserBar(const WebTexts& texts, const std::optional<PageUser>& user) {
  if (!user)
    return {};
  // The name is put into the phrase first and the whole is escaped once, so neither can add
  // markup. The pattern is known only at run time, hence fmt::runtime.
  std::string html =
      fmt::format("<nav class=\"user\"><span id=\"signed-in\">{}</span>",
                  EscapeHtml(fmt::format(fmt::runtime(texts.signedInAs), user->name)));
  if (user->administrator)
    html += " <a href=\"/audit\" id=\"audit-link\">" + EscapeHtml(texts.audit) + "</a>";
  // Signing out is a posted form carrying the token, not a link, because following a link would
  // send a plain GET.
  html += fmt::format(
      " <form method=\"post\" action=\"/signout\" class=\"sign-out\">{}"
      "<button type=\"submit\" id=\"sign-out\">{}</button></form></nav>",
      CsrfField(user->csrf), EscapeHtml(texts.signOut));
  return html;
}

std::string Head(const WebTexts& texts, const std::string& title, const std::string& extra = {},
                 const std::optional<PageUser>& user = std::nullopt) {
  // The title and texts are escaped here but `extra` is written as it is, so callers must pass
  // finished HTML. The main element is left open for the page's content, and kFoot closes it.
  return fmt::format(
      "<!DOCTYPE html>\n<html lang=\"{}\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>{}</title>\n<link rel=\"icon\" href=\"/static/nrw.svg\" type=\"image/svg+xml\">\n"
      "<link rel=\"stylesheet\" href=\"/static/nrw.css\">\n"
      "<script src=\"/static/nrw.js\" defer></script>\n{}</head>\n<body>\n"
      "<header><h1>{}</h1>{}</header>\n<main>\n",
      texts.lang, EscapeHtml(title), extra, EscapeHtml(title), UserBar(texts, user));
}

// Closes what Head opened; each page is Head, its content, then this.
constexpr const char* kFoot = "</main>\n</body>\n</html>\n";

// Size in characters of an editor `width` pixels wide.
int SizeOf(int width) {
  // Eight pixels count as one character, rounded down, with at least four: a width of 100 gives
  // 12, and a width of 20 gives 4 instead of 2.
  return std::max(4, width / 8);
}

// The companies a limited user may report on, under the company filter, and offered as the
// editor's suggestions.
std::string CompanyNote(const WebTexts& texts, const FormPage& page) {
  // One pass builds both the visible note and the suggestions. The note's span stays open until
  // the return.
  std::string html =
      "<span class=\"companies\" id=\"allowed-companies\">" + EscapeHtml(texts.yourCompanies);
  std::string options;
  for (const AllowedCompany& company : page.companies) {
    // A company 7 named Sul reads "7 - Sul", and one without a name just "7".
    const std::string shown =
        company.name.empty() ? company.code : company.code + " - " + company.name;
    html += " <span class=\"company\">" + EscapeHtml(shown) + "</span>";
    // The option's value is the code alone, so picking a suggestion fills in what the filter
    // expects, not the name.
    options += fmt::format("<option value=\"{}\">{}</option>", EscapeHtml(company.code),
                           EscapeHtml(shown));
  }
  return html + "</span>\n<datalist id=\"company-list\">" + options + "</datalist>\n";
}

std::string Editor(const WebTexts& texts, const FormPage& page, const WebField& field) {
  const ParamDef& definition = field.item->Definition();
  const std::string name = EscapeHtml(field.item->Name());
  // These ids must match the ones RenderFormPage writes: the label points to f- and the item's
  // name, and the message has the id m- and the name.
  const std::string common =
      fmt::format("id=\"f-{0}\" name=\"{0}\" data-item=\"{0}\" aria-describedby=\"m-{0}\"", name);
  if (definition.editor == EditorKind::Choice) {
    std::string html = "<select " + common + ">";
    for (const ChoiceDef& choice : definition.choices) {
      // The stored value is compared unescaped and escaped only for output. A choice 1 with the
      // text Open reads "1 - Open", and one without a text just "1".
      html += fmt::format("<option value=\"{}\"{}>{}{}</option>", EscapeHtml(choice.value),
                          choice.value == field.text ? " selected" : "", EscapeHtml(choice.value),
                          choice.text.empty() ? "" : " - " + EscapeHtml(choice.text));
    }
    return html + "</select>";
  }
  std::string extra;
  // An input gets at most one of these extras. The company test comes first, so that item has its
  // suggestions even when its editor is for integers.
  if (!page.companyItem.empty() && field.item->Name() == page.companyItem)
    extra = " list=\"company-list\"";
  else if (definition.editor == EditorKind::Integer)
    extra = " inputmode=\"numeric\"";
  else if (definition.editor == EditorKind::Date)
    extra = fmt::format(" placeholder=\"{0}\" title=\"{1}\"", EscapeHtml(page.dateFormat),
                        EscapeHtml(fmt::format(fmt::runtime(texts.dateHint), page.dateFormat)));
  // Numbers and dates are text inputs too. A browser's date input would drop a text it cannot
  // read, while this one can show a refused entry again.
  return fmt::format("<input type=\"text\" {} value=\"{}\" size=\"{}\" autocomplete=\"off\"{}>",
                     common, EscapeHtml(field.text), SizeOf(field.item->Definition().width), extra);
}

}  // namespace

std::string ProgressText(const WebTexts& texts, const RunProgress& progress) {
  // Rows are the best measure and win once their total is known; before that come the announced
  // statements, then a bare count. If 5 were announced and 7 have been written, it reads 7 of 7,
  // never 7 of 5.
  if (progress.total > 0)
    return fmt::format(fmt::runtime(texts.rows), progress.position, progress.total);
  if (progress.announced > 0)
    return fmt::format(fmt::runtime(texts.statementsOf), progress.statements,
                       std::max(progress.announced, progress.statements));
  return fmt::format(fmt::runtime(texts.statements), progress.statements);
}

namespace {

// Follows the same order of choice as ProgressText, so that bar and words agree; change the two
// together. Row 30 of 120 gives 25, statement 3 of 8 gives 37, and with no total known the bar
// stays at 0.
int ProgressPercent(const RunProgress& progress) {
  if (progress.total > 0)
    return 100 * progress.position / progress.total;
  // The larger count is the divisor, so statements beyond those announced hold the bar at 100. It
  // is above zero because `announced` is.
  if (progress.announced > 0)
    return 100 * progress.statements / std::max(progress.announced, progress.statements);
  return 0;
}

}  // namespace

// Loading a preset and sending the report are two forms side by side, since HTML forms cannot be
// nested. Without presets, the first holds just a sentence.
std::string RenderFormPage(const WebTexts& texts, const FormPage& page) {
  std::string html = Head(texts, page.title, {}, page.user);
  if (!page.notice.empty())
    html +=
        "<p class=\"notice\" id=\"notice\" role=\"alert\">" + EscapeHtml(page.notice) + "</p>\n";
  // Sent with GET, this leads to /?preset= and the chosen name, which ShowForm reads.
  html += "<form class=\"presets\" id=\"load-form\" method=\"get\" action=\"/\">\n";
  if (page.presets.empty()) {
    html += "<p>" + EscapeHtml(texts.noPresets) + "</p>\n";
  } else {
    html += fmt::format(
        "<label for=\"preset-list\">{}</label> <select id=\"preset-list\" "
        "name=\"preset\">",
        EscapeHtml(texts.presets));
    for (const std::string& name : page.presets) {
      html += fmt::format("<option value=\"{0}\"{1}>{0}</option>", EscapeHtml(name),
                          name == page.preset ? " selected" : "");
    }
    html += fmt::format("</select> <button type=\"submit\" id=\"load-preset\">{}</button>\n",
                        EscapeHtml(texts.loadPreset));
  }
  html += "</form>\n";
  // With novalidate the browser does not hold the form back, so the server's checks and messages
  // are the ones that count.
  html += "<form id=\"report-form\" method=\"post\" action=\"/run\" novalidate>\n";
  html += CsrfField(page.csrf);
  for (const std::vector<WebField>& row : page.rows) {
    html += "<div class=\"row\">\n";
    for (const WebField& field : row) {
      const std::string name = EscapeHtml(field.item->Name());
      // Messages are looked up by the item's plain name; the escaped one is only for writing into
      // the HTML.
      const auto message = page.messages.find(field.item->Name());
      const bool refused = message != page.messages.end();
      const bool companies = !page.companyItem.empty() && field.item->Name() == page.companyItem;
      // The message span is written for every item, empty if nothing was refused, because the
      // editor's aria-describedby refers to its id. data-origin names the item only when the page
      // itself brings a message.
      html += fmt::format(
          "<div class=\"field{}\"><label for=\"f-{}\">{}</label>\n{}\n{}"
          "<span class=\"message\" id=\"m-{}\" data-origin=\"{}\" role=\"alert\">{}</span></div>\n",
          refused ? " refused" : "", name, EscapeHtml(field.caption), Editor(texts, page, field),
          companies ? CompanyNote(texts, page) : "", name, refused ? name : "",
          refused ? EscapeHtml(message->second) : "");
    }
    html += "</div>\n";
  }
  // The save button belongs to the report form but posts to /presets through its formaction, so
  // the current entries go along with the preset's name. Run receives _preset too and skips it for
  // its underscore.
  html += fmt::format(
      "<div class=\"actions\"><button type=\"submit\" id=\"run\">{}</button></div>\n"
      "<fieldset class=\"presets\"><legend>{}</legend>\n"
      "<label for=\"preset-name\">{}</label> "
      "<input type=\"text\" id=\"preset-name\" name=\"_preset\" value=\"{}\" size=\"20\" "
      "maxlength=\"64\">\n"
      "<button type=\"submit\" id=\"save-preset\" formaction=\"/presets\">{}</button>\n"
      "</fieldset>\n</form>\n",
      EscapeHtml(texts.run), EscapeHtml(texts.savePresetAs), EscapeHtml(texts.presetName),
      EscapeHtml(page.preset), EscapeHtml(texts.savePreset));

  return html + kFoot;
}

std::string RenderRunPage(const WebTexts& texts, const RunPage& page) {
  // Without scripts, a running page reloads itself every two seconds. Once the run has ended the
  // refresh is left out, so the reloading stops.
  const bool running = page.progress.state == RunState::Running;
  std::string html = Head(texts, page.title,
                          running ? "<noscript><meta http-equiv=\"refresh\" content=\"2\">"
                                    "</noscript>\n"
                                  : "",
                          page.user);
  const char* state = "running";
  // The data-state words are fixed, unlike the visible texts, which follow the request's locale.
  switch (page.progress.state) {
    case RunState::Running:
      state = "running";
      break;
    case RunState::Finished:
      state = "finished";
      break;
    case RunState::Failed:
      state = "failed";
      break;
    case RunState::Cancelled:
      state = "cancelled";
      break;
  }
  html += fmt::format("<section id=\"run\" data-run=\"{}\" data-state=\"{}\">\n",
                      EscapeHtml(page.runId), state);
  // The chain tells running, cancelled and failed apart, and its last branch is the finished run.
  // A new state would need its own branch here as well as in the switch above.
  if (running) {
    const int percent = ProgressPercent(page.progress);
    html += fmt::format(
        "<p id=\"status\">{}</p>\n<progress id=\"progress\" max=\"100\" value=\"{}\"></progress>\n"
        "<p id=\"progress-text\">{}</p>\n"
        "<form method=\"post\" action=\"/runs/{}/cancel\">\n{}"
        "<button type=\"submit\" id=\"cancel\">{}</button>\n</form>\n",
        EscapeHtml(texts.running), percent, EscapeHtml(page.progressText), EscapeHtml(page.runId),
        CsrfField(page.csrf), EscapeHtml(texts.cancel));
  } else if (page.progress.state == RunState::Cancelled) {
    html += "<p id=\"status\" class=\"notice\">" + EscapeHtml(texts.cancelled) + "</p>\n";
  } else if (page.progress.state == RunState::Failed) {
    // The failure's message follows the introductory text directly, so any space between them must
    // come from one of the two.
    html += "<p id=\"status\" class=\"notice\">" + EscapeHtml(texts.failed) +
            EscapeHtml(page.progress.message) + "</p>\n";
  } else {
    // The same words as the command line's: an empty report is an answer, not a fault.
    if (page.noData)
      html += "<p id=\"status\" class=\"notice\">" + EscapeHtml(texts.noData) + "</p>\n";
    html += "<nav class=\"downloads\">" + EscapeHtml(texts.download) + ":";
    for (const Download& download : page.downloads) {
      html += fmt::format(" <a href=\"{}\" download>{}</a>", EscapeHtml(download.href),
                          EscapeHtml(download.label));
    }
    html += " <a href=\"" + EscapeHtml(page.newRun) + "\" class=\"new-run\">" +
            EscapeHtml(texts.newRun) + "</a></nav>\n";
    // The report goes in unescaped, so it must already be HTML with its own text escaped.
    html += "<div id=\"report\">\n" + page.reportHtml + "</div>\n";
  }
  // A finished run has this link among its downloads, so only the other states get it here.
  if (page.progress.state != RunState::Finished)
    html += "<p><a href=\"" + EscapeHtml(page.newRun) + "\" class=\"new-run\">" +
            EscapeHtml(texts.newRun) + "</a></p>\n";
  html += "</section>\n";
  return html + kFoot;
}

std::string RenderSignInPage(const WebTexts& texts, const SignInPage& page) {
  // No user is given to Head, so the page has no user bar.
  std::string html = Head(texts, page.title);
  html += "<form id=\"sign-in\" method=\"post\" action=\"/signin\">\n<h2>" +
          EscapeHtml(texts.signInHeading) + "</h2>\n";
  if (!page.notice.empty())
    html +=
        "<p class=\"notice\" id=\"notice\" role=\"alert\">" + EscapeHtml(page.notice) + "</p>\n";
  html += CsrfField(page.csrf);
  // The name is filled in again after a refused sign-in, but the password field is written without
  // a value, so the password is not sent back in the page.
  html += fmt::format(
      "<div class=\"field\"><label for=\"user-name\">{}</label>\n"
      "<input type=\"text\" id=\"user-name\" name=\"name\" value=\"{}\" size=\"24\" "
      "maxlength=\"64\" autocomplete=\"username\" autocapitalize=\"none\" required "
      "autofocus></div>\n"
      "<div class=\"field\"><label for=\"password\">{}</label>\n"
      "<input type=\"password\" id=\"password\" name=\"password\" size=\"24\" "
      "autocomplete=\"current-password\" required></div>\n"
      "<div class=\"actions\"><button type=\"submit\" id=\"sign-in-button\">{}</button></div>\n"
      "</form>\n",
      EscapeHtml(texts.userName), EscapeHtml(page.name), EscapeHtml(texts.password),
      EscapeHtml(texts.signIn));
  return html + kFoot;
}

std::string RenderAuditPage(const WebTexts& texts, const AuditPage& page) {
  std::string html = Head(texts, page.title, {}, page.user);
  html += "<h2>" + EscapeHtml(texts.audit) + "</h2>\n";
  // Without entries the page ends here, with a sentence in place of an empty table.
  if (page.entries.empty())
    return html + "<p id=\"notice\">" + EscapeHtml(texts.auditEmpty) + "</p>\n" + kFoot;
  html += fmt::format(
      "<table id=\"audit\"><thead><tr><th>{}</th><th>{}</th><th>{}</th><th>{}</th><th>{}</th>"
      "</tr></thead>\n<tbody>\n",
      EscapeHtml(texts.auditTime), EscapeHtml(texts.auditEvent), EscapeHtml(texts.auditUser),
      EscapeHtml(texts.auditAddress), EscapeHtml(texts.auditDetails));
  // Strings lose their JSON quotes, null becomes an empty text and anything else is written as
  // compact JSON. The replace handler substitutes invalid UTF-8 where dump would otherwise throw.
  const auto text = [](const nlohmann::ordered_json& value) {
    return value.is_string() ? value.get<std::string>()
           : value.is_null()
               ? std::string()
               : value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  for (const nlohmann::ordered_json& entry : page.entries) {
    std::string details;
    // Four keys have columns of their own, and the rest are joined in the order they were
    // recorded: a reason and an asked filter read "reason: companies; asked: 3".
    for (const auto& [name, value] : entry.items()) {
      if (name == "time" || name == "event" || name == "user" || name == "address")
        continue;
      details += (details.empty() ? "" : "; ") + name + ": " + text(value);
    }
    // A key the entry lacks gives null by default, which `text` turns into an empty cell. Each
    // value is escaped only after becoming text, details included.
    html += fmt::format(
        "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td class=\"details\">{}</td></tr>\n",
        EscapeHtml(text(entry.value("time", nlohmann::ordered_json()))),
        EscapeHtml(text(entry.value("event", nlohmann::ordered_json()))),
        EscapeHtml(text(entry.value("user", nlohmann::ordered_json()))),
        EscapeHtml(text(entry.value("address", nlohmann::ordered_json()))), EscapeHtml(details));
  }
  return html + "</tbody></table>\n" + kFoot;
}

// The message is escaped here, so callers pass plain text. The page has no user bar, and its one
// link leads back to the form.
std::string RenderMessagePage(const WebTexts& texts, const std::string& title,
                              const std::string& message) {
  return Head(texts, title) + "<p class=\"notice\" id=\"notice\">" + EscapeHtml(message) +
         "</p>\n<p><a href=\"/\">" + EscapeHtml(texts.newRun) + "</a></p>\n" + kFoot;
}

}  // namespace nrw::app
