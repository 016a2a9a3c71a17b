// Running reports on threads of their own.
#include "app/ReportRuns.h"

#include <absl/cleanup/cleanup.h>

#include <algorithm>
#include <fstream>

#include "app/RunDatabase.h"
#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/ReadTransaction.h"

namespace nrw::app {

std::string RandomHex(size_t bytes) {
  std::ifstream random("/dev/urandom", std::ios::binary);
  std::string raw(bytes, '\0');
  if (!random.read(raw.data(), static_cast<std::streamsize>(bytes)))
    throw Exception("cannot read /dev/urandom");
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char c : raw) {
    text += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
    text += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return text;
}

ReportRun::ReportRun(std::string id, PreparedReport prepared, LocaleSettings locale)
    : id_(std::move(id)),
      prepared_(std::move(prepared)),
      title_(prepared_.report->Definition().title),
      locale_(std::move(locale)),
      stop_(std::make_shared<StopToken>()) {}

void ReportRun::Cancel() {
  stop_->Request(StopToken::kCancelled);
}

bool ReportRun::WaitForEnd(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, timeout, [&] { return progress_.state != RunState::Running; });
}

ReportRun::~ReportRun() {
  Cancel();
  if (thread_.joinable())
    thread_.join();
}

RunProgress ReportRun::Progress() const {
  const std::lock_guard lock(mutex_);
  return progress_;
}

const TnrwReport* ReportRun::Report() const {
  const std::lock_guard lock(mutex_);
  return progress_.state == RunState::Finished ? prepared_.report.get() : nullptr;
}

void ReportRun::Start(const std::string& database, int jobs) {
  thread_ = std::thread([this, database, jobs] { Execute(database, jobs); });
}

void ReportRun::SetState(RunState state, std::string message) {
  {
    const std::lock_guard lock(mutex_);
    progress_.state = state;
    progress_.message = std::move(message);
  }
  ended_.notify_all();
}

void ReportRun::Execute(const std::string& database, int jobs) {
  try {
    const ThreadLocaleScope locale(locale_);
    // The plug-in's own checks (after each printed row) ask this run's token.
    const StopScope stopScope(*stop_);
    TnrwReport& report = *prepared_.report;
    const std::unique_ptr<Connection> connection = OpenRunDatabase(database, "", stop_);
    const ThreadConnectionScope connectionScope(*connection);
    connection->SetTrace([this](const StatementTrace&) {
      const std::lock_guard lock(mutex_);
      ++progress_.statements;
    });
    report.SetProgressCallback([this](int position, int total) {
      const std::lock_guard lock(mutex_);
      progress_.position = position;
      progress_.total = total;
    });
    const absl::Cleanup noProgress = [&report] { report.SetProgressCallback(nullptr); };
    ReadTransaction read(*connection, jobs);
    prepared_.plugin->Imprimir(report);
    read.End();
    connection->SetTrace(nullptr);
    SetState(stop_->Requested() ? RunState::Cancelled : RunState::Finished);
  } catch (const EInterrupted&) {
    SetState(RunState::Cancelled);
  } catch (const std::exception& error) {
    // What fails once the run was cancelled is the cancel, not a fault to show.
    if (stop_->Requested())
      SetState(RunState::Cancelled);
    else
      SetState(RunState::Failed, error.what());
  }
}

ReportRuns::ReportRuns(std::string database, size_t maxRunning, int jobs, size_t kept)
    : database_(std::move(database)),
      maxRunning_(std::max<size_t>(maxRunning, 1)),
      jobs_(std::max(jobs, 1)),
      kept_(kept) {}

ReportRuns::~ReportRuns() {
  const std::lock_guard lock(mutex_);
  for (const auto& run : runs_)
    run->Cancel();
}

std::shared_ptr<ReportRun> ReportRuns::Start(PreparedReport prepared,
                                             const LocaleSettings& locale) {
  std::shared_ptr<ReportRun> run;
  std::shared_ptr<ReportRun> dropped;
  {
    const std::lock_guard lock(mutex_);
    const size_t running =
        std::count_if(runs_.begin(), runs_.end(), [](const std::shared_ptr<ReportRun>& r) {
          return r->Progress().state == RunState::Running;
        });
    if (running >= maxRunning_)
      throw RunsBusy("the most reports this server runs at once are running");
    // Drop the oldest finished run when the list is full; running ones are never dropped.
    if (runs_.size() - running >= kept_) {
      const auto oldest =
          std::find_if(runs_.begin(), runs_.end(), [](const std::shared_ptr<ReportRun>& r) {
            return r->Progress().state != RunState::Running;
          });
      if (oldest != runs_.end()) {
        dropped = *oldest;
        runs_.erase(oldest);
      }
    }
    run = std::make_shared<ReportRun>(RandomHex(), std::move(prepared), locale);
    runs_.push_back(run);
    run->Start(database_, jobs_);
  }
  return run;
}

std::shared_ptr<ReportRun> ReportRuns::Find(const std::string& id) const {
  const std::lock_guard lock(mutex_);
  for (const auto& run : runs_) {
    if (run->Id() == id)
      return run;
  }
  return nullptr;
}

}  // namespace nrw::app
