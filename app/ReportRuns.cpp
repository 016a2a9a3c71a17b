// Running reports on threads of their own.
#include "app/ReportRuns.h"

#include <malloc.h>  // malloc_trim

#include <absl/cleanup/cleanup.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/RunDatabase.h"
#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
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

ReportRun::ReportRun(std::string id, PreparedReport prepared, LocaleSettings locale,
                     std::string outputs)
    : id_(std::move(id)),
      prepared_(std::move(prepared)),
      title_(prepared_.report->Definition().title),
      locale_(std::move(locale)),
      outputs_(std::move(outputs)),
      stop_(std::make_shared<StopToken>()) {}

void ReportRun::Cancel() {
  stop_->Request(StopToken::kCancelled);
}

bool ReportRun::WaitForEnd(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return progress_.state != RunState::Running; });
}

ReportRun::~ReportRun() {
  Cancel();
  if (thread_.joinable())
    thread_.join();
  std::error_code ignored;
  std::filesystem::remove_all(outputs_, ignored);
}

RunProgress ReportRun::Progress() const {
  const std::lock_guard lock(mutex_);
  return progress_;
}

std::string ReportRun::OutputPath(const ReportFormat& format) const {
  const std::lock_guard lock(mutex_);
  return progress_.state == RunState::Finished ? RunOutputPath(outputs_, format) : std::string();
}

bool ReportRun::NoData() const {
  const std::lock_guard lock(mutex_);
  return progress_.state == RunState::Finished && noData_;
}

std::optional<ReportRun::Clock::time_point> ReportRun::Ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

void ReportRun::Start(const std::string& database, int jobs) {
  thread_ = std::thread([this, database, jobs] { Execute(database, jobs); });
}

void ReportRun::SetState(RunState state, std::string message) {
  {
    const std::lock_guard lock(mutex_);
    progress_.state = state;
    // However a cancelled run ended, it was cancelled.
    progress_.message =
        state == RunState::Cancelled ? Tr("the run was cancelled") : std::move(message);
    if (state != RunState::Running)
      ended_ = Clock::now();
  }
  changed_.notify_all();
}

void ReportRun::KeepOutputs() {
  WriteRunOutputs(*prepared_.report, outputs_);
  const bool noData = prepared_.report->GetDocument().sections.empty();
  // The report lives on in its files: its memory goes now, its module last.
  prepared_.report.reset();
  prepared_.plugin.reset();
  // What the run's thread freed stays in its allocator arena unless handed back.
  malloc_trim(0);
  {
    const std::lock_guard lock(mutex_);
    noData_ = noData;
  }
  SetState(RunState::Finished);
}

void ReportRun::Execute(const std::string& database, int jobs) {
  const ThreadMessageLanguage messages(locale_.tag);
  const ThreadLocaleScope locale(locale_);
  // The plug-in's own checks (after each printed row) ask this run's token.
  const StopScope stopScope(*stop_);
  try {
    {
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
      stop_->ThrowIfRequested();
    }
    KeepOutputs();
  } catch (const EInterrupted&) {
    SetState(RunState::Cancelled);
  } catch (const std::exception& error) {
    SetState(stop_->Requested() ? RunState::Cancelled : RunState::Failed, error.what());
  }
}

ReportRuns::ReportRuns(std::string database, size_t maxRunning, int jobs, size_t kept,
                       std::chrono::seconds keptFor, std::function<Clock::time_point()> now)
    : database_(std::move(database)),
      maxRunning_(std::max<size_t>(maxRunning, 1)),
      jobs_(std::max(jobs, 1)),
      kept_(kept),
      keptFor_(keptFor),
      now_(std::move(now)),
      sweeper_([this] { Sweep(); }) {}

ReportRuns::~ReportRuns() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
    for (const auto& run : runs_)
      run->Cancel();
  }
  ended_.notify_all();
  sweeper_.join();
}

std::vector<std::shared_ptr<ReportRun>> ReportRuns::DropOldLocked() {
  std::vector<std::shared_ptr<ReportRun>> dropped;
  const Clock::time_point now = now_();
  size_t finished = 0;
  for (auto run = runs_.begin(); run != runs_.end();) {
    const std::optional<Clock::time_point> ended = (*run)->Ended();
    if (ended && now - *ended >= keptFor_) {
      dropped.push_back(std::move(*run));
      run = runs_.erase(run);
      continue;
    }
    finished += ended ? 1 : 0;
    ++run;
  }
  // The oldest finished runs past their number; running ones are never dropped.
  for (auto run = runs_.begin(); finished > kept_ && run != runs_.end();) {
    if ((*run)->Ended()) {
      dropped.push_back(std::move(*run));
      run = runs_.erase(run);
      --finished;
    } else {
      ++run;
    }
  }
  return dropped;
}

void ReportRuns::Sweep() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    ended_.wait_for(lock, std::chrono::minutes(1), [this] { return ending_; });
    std::vector<std::shared_ptr<ReportRun>> dropped = DropOldLocked();
    // A dropped run ends (its thread joined, its files removed) outside the lock.
    lock.unlock();
    dropped.clear();
    lock.lock();
  }
}

std::shared_ptr<ReportRun> ReportRuns::Start(PreparedReport prepared,
                                             const LocaleSettings& locale) {
  std::shared_ptr<ReportRun> run;
  std::vector<std::shared_ptr<ReportRun>> dropped;
  {
    const std::lock_guard lock(mutex_);
    dropped = DropOldLocked();
    const size_t running =
        std::count_if(runs_.begin(), runs_.end(), [](const std::shared_ptr<ReportRun>& r) {
          return r->Progress().state == RunState::Running;
        });
    if (running >= maxRunning_)
      throw RunsBusy("the most reports this server runs at once are running");
    const std::string id = RandomHex();
    run = std::make_shared<ReportRun>(id, std::move(prepared), locale,
                                      (std::filesystem::path(folder_.Path()) / id).string());
    runs_.push_back(run);
    run->Start(database_, jobs_);
  }
  return run;
}

std::shared_ptr<ReportRun> ReportRuns::Find(const std::string& id) {
  std::vector<std::shared_ptr<ReportRun>> dropped;
  const std::lock_guard lock(mutex_);
  dropped = DropOldLocked();
  for (const auto& run : runs_) {
    if (run->Id() == id)
      return run;
  }
  return nullptr;
}

}  // namespace nrw::app
