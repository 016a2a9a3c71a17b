// The report runs of `nrw serve`: each on a thread of its own with its own connection to
// the payroll database, its own locale and its own stop token, at most a set number at once.
// A run reports its progress (statements executed, rows printed) and can be cancelled: its
// token flips, which ends the statement running or the wait for a lock, and the run stops
// before its next statement or after the row being printed, leaving no report; the other
// runs go on. A finished run writes its report in every format into a folder of
// its own (see RunOutputs.h) and lets the report in memory go. Finished runs are kept, a
// bounded number of them for a bounded time, so their report can be shown and downloaded;
// a run's files go with it. A run knows where it came from (the session and user that started
// it, the entries typed), so that only they see it and a new run can start from it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ReportForm.h"
#include "app/RunOutputs.h"
#include "app/WebForm.h"
#include "nrw/Connection.h"
#include "nrw/Locale.h"
#include "nrw/StopToken.h"

namespace nrw::app {

enum class RunState { Running, Finished, Failed, Cancelled };

struct RunProgress {
  RunState state = RunState::Running;
  int statements = 0;  // executed so far
  int announced = 0;   // the statements the run said it will execute; 0 until it says
  int position = 0;    // rows printed, of `total`; 0 of 0 before printing starts
  int total = 0;
  std::string message;  // why a run failed
  // A failed run that refused one of its items (a malformed filter): the item and why, in
  // the run's language.
  std::optional<FieldMessage> refusal;
};

// Who started a run, and from what.
struct RunOrigin {
  uint64_t session = 0;  // the session's serial; 0 without sign-in
  std::string user;      // empty without sign-in
  std::string address;
  FormValues entries;  // as typed, for a new run that starts from them
};

class ReportRun {
 public:
  using Clock = std::chrono::steady_clock;

  // The run's files go into the folder `outputs`, which it makes and removes.
  ReportRun(std::string id, PreparedReport prepared, LocaleSettings locale, std::string outputs,
            RunOrigin origin = {});
  ~ReportRun();  // cancels, waits for the thread and removes the run's files
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;

  const std::string& Id() const { return id_; }
  const LocaleSettings& Locale() const { return locale_; }
  const std::string& Title() const { return title_; }
  const RunOrigin& Origin() const { return origin_; }
  // Every item's value as the run takes it, in form order.
  const FormValues& Parameters() const { return parameters_; }
  RunProgress Progress() const;
  // Waits up to `timeout` for the run to have begun executing its statements (so its
  // statements were written, and its items passed) or to have ended; its progress then.
  RunProgress WaitPastStart(std::chrono::milliseconds timeout) const;
  // Once Finished: the companies the report shows, by code, in the order it shows them, and
  // its printed lines.
  std::vector<std::string> Companies() const;
  size_t Lines() const;
  Clock::time_point Started() const { return started_; }
  // Stops the run: a statement running now is interrupted, and the run ends before its
  // next statement or after the row it is printing.
  void Cancel();
  // Waits up to `timeout` for the run to end; true when it has.
  bool WaitForEnd(std::chrono::milliseconds timeout) const;
  // Once Progress().state is Finished: the file of the report in `format`, and whether the
  // report printed nothing. Empty and false before.
  std::string OutputPath(const ReportFormat& format) const;
  bool NoData() const;
  // When the run stopped running; nullopt while it runs.
  std::optional<Clock::time_point> Ended() const;

  // Runs the report on a new thread against the database at `database`, its statements
  // side by side on `jobs` read connections (see Connection::BeginRead); `ended` is called on
  // that thread once the run has stopped running.
  void Start(const std::string& database, int jobs,
             std::function<void(const ReportRun&)> ended = nullptr);

 private:
  void Execute(const std::string& database, int jobs);
  void SetState(RunState state, std::string message = {},
                std::optional<FieldMessage> refusal = std::nullopt);
  void KeepOutputs();

  const std::string id_;
  PreparedReport prepared_;
  const std::string title_;
  const LocaleSettings locale_;
  const std::string outputs_;
  const std::shared_ptr<StopToken> stop_;
  const RunOrigin origin_;
  const FormValues parameters_;
  const Clock::time_point started_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  RunProgress progress_;
  std::vector<std::string> companies_;
  size_t lines_ = 0;
  std::optional<Clock::time_point> ended_;
  bool noData_ = false;
  std::function<void(const ReportRun&)> onEnd_;
  std::thread thread_;
};

// Raised by ReportRuns::Start when the set number of runs are running.
class RunsBusy : public Exception {
 public:
  using Exception::Exception;
};

class ReportRuns {
 public:
  using Clock = ReportRun::Clock;
  static constexpr size_t kKept = 20;
  static constexpr std::chrono::seconds kKeptFor = std::chrono::hours(1);

  // `maxRunning` runs at once (at least 1), each reading with `jobs` read connections;
  // `kept` finished runs are kept, the oldest dropped first, none longer than `keptFor`
  // after it ended by `now`. Their files are in a private folder made here.
  ReportRuns(std::string database, size_t maxRunning, int jobs = 1, size_t kept = kKept,
             std::chrono::seconds keptFor = kKeptFor,
             std::function<Clock::time_point()> now = Clock::now);
  ~ReportRuns();
  ReportRuns(const ReportRuns&) = delete;
  ReportRuns& operator=(const ReportRuns&) = delete;

  size_t MaxRunning() const { return maxRunning_; }
  // Starts a run of `prepared` and returns it; raises RunsBusy when MaxRunning() runs are
  // still running.
  std::shared_ptr<ReportRun> Start(PreparedReport prepared, const LocaleSettings& locale,
                                   RunOrigin origin = {});
  // Called on a run's thread once it has stopped running (to record it); set before any run.
  void SetEndObserver(std::function<void(const ReportRun&)> observer) {
    endObserver_ = std::move(observer);
  }
  // nullptr for an unknown or dropped run.
  std::shared_ptr<ReportRun> Find(const std::string& id);
  // The private folder of the runs' files.
  const std::string& OutputFolder() const { return folder_.Path(); }

 private:
  // Drops the runs past their time or their number; returns them, to be ended unlocked.
  std::vector<std::shared_ptr<ReportRun>> DropOldLocked();
  void Sweep();

  const std::string database_;
  const size_t maxRunning_;
  const int jobs_;
  const size_t kept_;
  const std::chrono::seconds keptFor_;
  const std::function<Clock::time_point()> now_;
  std::function<void(const ReportRun&)> endObserver_;
  const PrivateFolder folder_;  // ends after every run in it
  std::mutex mutex_;
  std::deque<std::shared_ptr<ReportRun>> runs_;  // oldest first
  bool ending_ = false;
  std::condition_variable ended_;
  std::thread sweeper_;  // drops runs past their time while no request comes
};

// 32 random hexadecimal digits from the system's random source (through Passwords.h), for
// run identifiers and tokens nobody can guess.
std::string RandomHex(size_t bytes = 16);

}  // namespace nrw::app
