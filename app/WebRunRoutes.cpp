// Runs and their files over HTTP.
#include "app/WebRunRoutes.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/RunOutputs.h"
#include "app/WebPages.h"
#include "app/WebRefusal.h"
#include "nrw/HtmlText.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;
using render::EscapeHtml;

// The HTML report is shown in a frame of the run's page. It carries its own policy (its one
// style sheet by hash, nothing else); this one adds that only the run's page may frame it.
constexpr const char* kFramedReportPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'self'; base-uri 'none'; "
    "form-action 'none'";

constexpr size_t kDownloadChunk = 64 * 1024;

// Fixed words for the "state" of the progress JSON, untranslated unlike its "text". The last
// return covers a value outside the enumeration.
const char* StateName(RunState state) {
  switch (state) {
    case RunState::Running:
      return "running";
    case RunState::Finished:
      return "finished";
    case RunState::Failed:
      return "failed";
    case RunState::Cancelled:
      return "cancelled";
  }
  return "running";
}

}  // namespace

// Keeps references, so what is passed must outlive this object; `audit` is null when there is no
// sign-in.
WebRunRoutes::WebRunRoutes(const WebServerSettings& settings, const WebLocales& locales,
                           const WebAdmission& admission, ReportRuns& runs, AuditTrail* audit,
                           const WebFormRoutes& form)
    : settings_(settings),
      locales_(locales),
      admission_(admission),
      runs_(runs),
      audit_(audit),
      form_(form) {}

// Group 1 of the route's pattern must be the run's id. The session is compared only when admission
// names a user; without one, the run found is returned as it is.
std::shared_ptr<ReportRun> WebRunRoutes::RunOf(const Request& request) const {
  std::shared_ptr<ReportRun> run = runs_.Find(request.matches[1]);
  const std::optional<SignedInUser> user = admission_.User(request);
  if (run && user && run->Origin().session != user->session) {
    // Said as for a run that does not exist: its address tells another user nothing.
    RecordEvent(audit_, request, "refused", user,
                {{"reason", "a run of another session"}, {"run", run->Id()}});
    run.reset();
  }
  if (!run)
    throw HttpRefusal(404, Tr("there is no such run (or it ended long ago)"));
  return run;
}

void WebRunRoutes::ShowRun(const Request& request, Response& response) const {
  const std::shared_ptr<ReportRun> run = RunOf(request);
  const WebTexts& texts = *locales_.Of(request).texts;
  RunPage page;
  // One snapshot gives both the state and the text, so they agree even if the run ends meanwhile.
  page.progress = run->Progress();
  if (page.progress.refusal) {
    form_.ShowRefusedRun(request, response, *run);
    return;
  }
  page.title = run->Title();
  page.runId = run->Id();
  // Set before the user below, whose sign-out form gets the same field.
  page.csrf = admission_.CsrfField(request, response);
  page.newRun = "/?run=" + run->Id();
  if (const std::optional<SignedInUser> user = admission_.User(request))
    page.user = PageUser{user->name, user->role == UserRole::Administrador, page.csrf};
  page.progressText = ProgressText(texts, page.progress);
  if (page.progress.state == RunState::Finished) {
    page.noData = run->NoData();
    // Goes into the page as markup, so the title is escaped here for its attribute.
    page.reportHtml = fmt::format(
        "<iframe id=\"report-frame\" src=\"/runs/{}/view.html\" title=\"{}\"></iframe>\n",
        run->Id(), EscapeHtml(page.title));
    for (const ReportFormat& format : ReportFormats())
      page.downloads.push_back(
          {format.label, "/runs/" + run->Id() + "/report." + format.extension});
  }
  response.set_content(RenderRunPage(texts, page), kHtmlType);
}

void WebRunRoutes::Progress(const Request& request, Response& response) const {
  const std::shared_ptr<ReportRun> run = RunOf(request);
  const RunProgress progress = run->Progress();
  const json reply{{"state", StateName(progress.state)},
                   {"statements", progress.statements},
                   {"announced", progress.announced},
                   {"position", progress.position},
                   {"total", progress.total},
                   {"text", ProgressText(*locales_.Of(request).texts, progress)},
                   {"message", progress.message}};
  response.set_content(reply.dump(), kJsonType);
}

void WebRunRoutes::Cancel(const Request& request, std::string_view body, Response& response) const {
  // Called for its checks, as the fields are not used; it comes first so that a POST it refuses
  // cancels nothing.
  admission_.PostedFields(request, body);
  const std::shared_ptr<ReportRun> run = RunOf(request);
  run->Cancel();
  RecordEvent(audit_, request, "cancel", admission_.User(request), {{"run", run->Id()}});
  // 303 has the browser fetch the run's page with GET, so reloading it does not post again.
  response.set_redirect("/runs/" + run->Id(), 303);
}

void WebRunRoutes::Report(const Request& request, Response& response) const {
  std::shared_ptr<ReportRun> run = RunOf(request);
  const std::string extension = request.matches[2];
  const ReportFormat* format = FindReportFormat(extension);
  if (format == nullptr)
    throw HttpRefusal(404, TrFormat("there is no report of the kind '{}'", extension));
  // Comes before the header and the audit line: when it throws, no download is recorded. The run
  // is passed as a copy because it is still needed below.
  SendFile(run, *format, response);
  // A report named kvrIndicadores and the extension "html" give kvrIndicadores.html.
  response.set_header("Content-Disposition",
                      fmt::format("attachment; filename=\"{}.{}\"", settings_.report, extension));
  RecordEvent(audit_, request, "download", admission_.User(request),
              {{"run", run->Id()}, {"format", extension}, {"companies", run->Companies()}});
}

// Unlike Report, leaves no line in the audit trail; it needs the format table to hold "html".
void WebRunRoutes::View(const Request& request, Response& response) const {
  std::shared_ptr<ReportRun> run = RunOf(request);
  SendFile(run, *FindReportFormat("html"), response);
  // Shown in the run's page only.
  response.set_header("Content-Security-Policy", kFramedReportPolicy);
  // The server adds DENY where this header is absent, which would keep the report out of its own
  // page's frame.
  response.set_header("X-Frame-Options", "SAMEORIGIN");
}

void WebRunRoutes::SendFile(std::shared_ptr<ReportRun> run, const ReportFormat& format,
                            Response& response) const {
  // Empty while there is no report to send. The run itself exists, so the answer is 409 for its
  // state rather than 404.
  const std::string path = run->OutputPath(format);
  if (path.empty())
    throw HttpRefusal(409, Tr("the run has no report: it is running, failed or was cancelled"));
  // The run, held by the download, keeps its files until the last byte is sent.
  auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
  std::error_code error;
  // The error_code form does not throw, so a file that cannot be opened and one that cannot be
  // measured end in the same 500.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!*file || error)
    throw HttpRefusal(500, TrFormat("cannot read the run's file {}", path));
  response.set_content_provider(
      static_cast<size_t>(size), format.contentType,
      [run = std::move(run), file](size_t offset, size_t length, httplib::DataSink& sink) {
        // A whole file of 150,000 bytes goes out as 65,536, 65,536 and 18,928 bytes; the library
        // calls again with the new offset until all is sent.
        std::vector<char> chunk(std::min(length, kDownloadChunk));
        file->seekg(static_cast<std::streamoff>(offset));
        file->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize read = file->gcount();
        // False makes the library give up the transfer, as when the file ends early or the client
        // is gone.
        return read > 0 && sink.write(chunk.data(), static_cast<size_t>(read));
      });
}

}  // namespace nrw::app
