// Running reports on threads of their own.
#include "app/ReportRuns.h"

#include <malloc.h>  // malloc_trim

#include <absl/cleanup/cleanup.h>

#include <algorithm>
#include <filesystem>

#include "app/Passwords.h"
#include "app/ReportMessages.h"
#include "app/RunDatabase.h"
#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "nrw/ReadTransaction.h"

namespace nrw::app {
namespace {

// Every item's value, in form order.
FormValues ParameterValues(const TnrwReport& report) {
  // The values are copied out as text, so they stay readable after the report they came from is
  // gone.
  FormValues values;
  for (const auto& item : report.GetParams().Items())
    values.emplace_back(item->Name(), item->AsString());
  return values;
}

// The companies of a printed report, by the code each line carries, in order of appearance.
std::vector<std::string> ReportedCompanies(const Document& document) {
  // An empty code is skipped and a repeated one is kept at its first place: lines carrying 2, 1, 2
  // give 2, 1. The search is linear over the codes found so far.
  std::vector<std::string> companies;
  for (const PrintedSection& section : document.sections) {
    for (const auto& [name, value] : section.values) {
      if (name == "nrwEmpresa" && !value.empty() &&
          std::find(companies.begin(), companies.end(), value) == companies.end())
        companies.emplace_back(value);
    }
  }
  return companies;
}

}  // namespace

std::string RandomHex(size_t bytes) {
  return RandomSecretHex(bytes);
}

// The title and the parameters are read through prepared_, since the argument has been moved from
// by then, and copied, since KeepOutputs destroys the report while Title() and Parameters() are
// still asked for.
ReportRun::ReportRun(std::string id, PreparedReport prepared, LocaleSettings locale,
                     std::string outputs, RunOrigin origin)
    : id_(std::move(id)),
      prepared_(std::move(prepared)),
      title_(prepared_.report->Definition().title),
      locale_(std::move(locale)),
      outputs_(std::move(outputs)),
      stop_(std::make_shared<StopToken>()),
      origin_(std::move(origin)),
      parameters_(ParameterValues(*prepared_.report)),
      started_(Clock::now()) {}

// This only raises the request; the state stays Running until the run's thread notices it. A
// request that comes after the last check in Execute can still find the run ending as Finished.
void ReportRun::Cancel() {
  stop_->Request(StopToken::kCancelled);
}

// The state is tested before any waiting, so a run that has already ended returns true at once.
// The end callback comes after the state change, so it may still be running then.
bool ReportRun::WaitForEnd(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return progress_.state != RunState::Running; });
}

// The thread is joined before the folder is removed, because it may still be writing files there.
// A run never started has no thread to join, and a failed removal is ignored so that nothing is
// thrown from the destructor.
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

// A timeout is not an error: the progress returned then still says Running with 0 statements, and
// the caller must look.
RunProgress ReportRun::WaitPastStart(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [this] {
    return progress_.statements > 0 || progress_.state != RunState::Running;
  });
  return progress_;
}

std::vector<std::string> ReportRun::Companies() const {
  const std::lock_guard lock(mutex_);
  return companies_;
}

size_t ReportRun::Lines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

std::optional<ReportRun::Clock::time_point> ReportRun::Ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

// The callback is stored before the thread exists, so the thread reads it without a lock. Call
// this once per run: assigning over a thread that is still joinable ends the process.
void ReportRun::Start(const std::string& database, int jobs,
                      std::function<void(const ReportRun&)> ended) {
  onEnd_ = std::move(ended);
  thread_ = std::thread([this, database, jobs] { Execute(database, jobs); });
}

void ReportRun::SetState(RunState state, std::string message, std::optional<FieldMessage> refusal) {
  {
    const std::lock_guard lock(mutex_);
    progress_.state = state;
    // However a cancelled run ended (an interrupted statement says which), it was cancelled.
    progress_.message =
        state == RunState::Cancelled ? Tr("the run was cancelled") : std::move(message);
    progress_.refusal = std::move(refusal);
    // The end time is set under the same lock as the state, so no reader sees an ended run without
    // its time.
    if (state != RunState::Running)
      ended_ = Clock::now();
  }
  changed_.notify_all();
}

void ReportRun::KeepOutputs() {
  WriteRunOutputs(*prepared_.report, outputs_);
  const Document& document = prepared_.report->GetDocument();
  // All that is needed from the document is taken here, before the report that owns it is
  // destroyed.
  const bool noData = document.sections.empty();
  std::vector<std::string> companies = ReportedCompanies(document);
  const size_t lines = document.sections.size();
  // The report lives on in its files: its memory goes now, its module last.
  prepared_.report.reset();
  prepared_.plugin.reset();
  // What the run's thread freed stays in its allocator arena unless handed back.
  malloc_trim(0);
  {
    // These are published before the state turns Finished, so whoever sees Finished also finds
    // them filled in.
    const std::lock_guard lock(mutex_);
    noData_ = noData;
    companies_ = std::move(companies);
    lines_ = lines;
  }
  SetState(RunState::Finished);
}

void ReportRun::Execute(const std::string& database, int jobs) {
  // These scopes stand outside the try block, so they still hold in the handlers that word the
  // failure and in the end callback.
  const ThreadMessageLanguage messages(locale_.tag);
  const ThreadLocaleScope locale(locale_);
  // The plug-in's own checks (after each printed row) ask this run's token.
  const StopScope stopScope(*stop_);
  try {
    {
      TnrwReport& report = *prepared_.report;
      const std::unique_ptr<Connection> connection = OpenRunDatabase(database, "", stop_);
      const ThreadConnectionScope connectionScope(*connection);
      // Each statement wakes the waiters because WaitPastStart waits for the first one; the other
      // counters wake nobody, as no wait depends on them.
      connection->SetTrace([this](const StatementTrace&) {
        {
          const std::lock_guard lock(mutex_);
          ++progress_.statements;
        }
        changed_.notify_all();
      });
      // Announcements add up: one of 3 and a later one of 2 make 5.
      connection->SetAnnounceObserver([this](size_t count) {
        const std::lock_guard lock(mutex_);
        progress_.announced += static_cast<int>(count);
      });
      report.SetProgressCallback([this](int position, int total) {
        const std::lock_guard lock(mutex_);
        progress_.position = position;
        progress_.total = total;
      });
      // The callback is cleared on leaving this block, also by an exception, and so before
      // KeepOutputs destroys the report.
      const absl::Cleanup noProgress = [&report] { report.SetProgressCallback(nullptr); };
      ReadTransaction read(*connection, jobs);
      prepared_.plugin->Imprimir(report);
      read.End();
      connection->SetTrace(nullptr);
      connection->SetAnnounceObserver(nullptr);
      // A request that interrupted nothing is caught here, before any output is written.
      stop_->ThrowIfRequested();
    }
    KeepOutputs();
  } catch (const EInterrupted&) {
    SetState(RunState::Cancelled);
  } catch (const EnParam& error) {
    // An item the run refuses (a malformed filter) is a refusal of what was typed there.
    const TnpqParamItem* item = error.Item();
    // A requested stop takes precedence over the error, which may be no more than its consequence.
    if (stop_->Requested())
      SetState(RunState::Cancelled);
    else if (item != nullptr)
      SetState(RunState::Failed, error.Message(),
               FieldMessage{item->Name(), ReportMessageInLanguage(error.Message())});
    else
      SetState(RunState::Failed, ReportMessageInLanguage(error.Message()));
  } catch (const std::exception& error) {
    SetState(stop_->Requested() ? RunState::Cancelled : RunState::Failed, error.what());
  }
  // The callback sees the final state and may call the locking getters, as mutex_ is not held
  // here. It must not throw: an exception leaving the thread's function ends the process.
  if (onEnd_)
    onEnd_(*this);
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

// Every run is cancelled before any is waited for, so they wind down together. Their threads are
// joined later, when runs_ is destroyed, which is before folder_ goes.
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

// The caller holds mutex_. Each run's own mutex is taken inside it through Ended(), so code
// holding a run's mutex must not call back into this class.
std::vector<std::shared_ptr<ReportRun>> ReportRuns::DropOldLocked() {
  std::vector<std::shared_ptr<ReportRun>> dropped;
  const Clock::time_point now = now_();
  size_t finished = 0;
  for (auto run = runs_.begin(); run != runs_.end();) {
    const std::optional<Clock::time_point> ended = (*run)->Ended();
    // The limit itself counts as past: with one hour, a run that ended exactly an hour ago goes.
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
    // Age here is the order of starting, not of ending. With kept_ 20 and 22 finished runs left by
    // the first pass, the two nearest the front go, and running ones between them are stepped
    // over.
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
    // The wait releases the mutex and ends early only when the destructor sets ending_.
    ended_.wait_for(lock, std::chrono::minutes(1), [this] { return ending_; });
    std::vector<std::shared_ptr<ReportRun>> dropped = DropOldLocked();
    // A dropped run ends (its thread joined, its files removed) outside the lock.
    lock.unlock();
    dropped.clear();
    lock.lock();
  }
}

std::shared_ptr<ReportRun> ReportRuns::Start(PreparedReport prepared, const LocaleSettings& locale,
                                             RunOrigin origin) {
  std::shared_ptr<ReportRun> run;
  // Declared outside the locked block, so dropped runs are joined after the lock is released, also
  // when RunsBusy is thrown.
  std::vector<std::shared_ptr<ReportRun>> dropped;
  {
    const std::lock_guard lock(mutex_);
    dropped = DropOldLocked();
    // Counting and adding happen under one lock, so two simultaneous calls cannot both take the
    // last free place.
    const size_t running =
        std::count_if(runs_.begin(), runs_.end(), [](const std::shared_ptr<ReportRun>& r) {
          return r->Progress().state == RunState::Running;
        });
    if (running >= maxRunning_)
      throw RunsBusy("the most reports this server runs at once are running");
    // The identifier also names the run's folder, which keeps the files of different runs apart.
    const std::string id = RandomHex();
    run = std::make_shared<ReportRun>(id, std::move(prepared), locale,
                                      (std::filesystem::path(folder_.Path()) / id).string(),
                                      std::move(origin));
    runs_.push_back(run);
    run->Start(database_, jobs_, endObserver_);
  }
  return run;
}

std::shared_ptr<ReportRun> ReportRuns::Find(const std::string& id) {
  // Declared before the lock and so destroyed after it: joining a dropped run's thread does not
  // hold up other callers.
  std::vector<std::shared_ptr<ReportRun>> dropped;
  const std::lock_guard lock(mutex_);
  // Expired runs go first, so one past its time is not found even if the sweeper has not come
  // round yet. A run already handed out lives on, with its files, until its last holder lets go.
  dropped = DropOldLocked();
  for (const auto& run : runs_) {
    if (run->Id() == id)
      return run;
  }
  return nullptr;
}

}  // namespace nrw::app
