// The report runs of `nrw serve`: each on a thread of its own with its own connection to
// the payroll database, its own locale and its own stop token, at most a set number at once.
// A run reports its progress (statements executed, rows printed) and can be cancelled: its
// token flips, which ends the statement running or the wait for a lock, and the run stops
// before its next statement or after the row being printed, leaving no report; the other
// runs go on. Finished runs are kept, a bounded number of them, so their report can be
// shown and downloaded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/ReportForm.h"
#include "nrw/Connection.h"
#include "nrw/Locale.h"
#include "nrw/StopToken.h"

namespace nrw::app {

enum class RunState { Running, Finished, Failed, Cancelled };

struct RunProgress {
  RunState state = RunState::Running;
  int statements = 0;  // executed so far
  int position = 0;    // rows printed, of `total`; 0 of 0 before printing starts
  int total = 0;
  std::string message;  // why a run failed
};

class ReportRun {
 public:
  ReportRun(std::string id, PreparedReport prepared, LocaleSettings locale);
  ~ReportRun();  // cancels and waits for the thread
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;

  const std::string& Id() const { return id_; }
  const LocaleSettings& Locale() const { return locale_; }
  const std::string& Title() const { return title_; }
  RunProgress Progress() const;
  // Stops the run: a statement running now is interrupted, and the run ends before its
  // next statement or after the row it is printing.
  void Cancel();
  // Waits up to `timeout` for the run to end; true when it has.
  bool WaitForEnd(std::chrono::milliseconds timeout) const;
  // The finished report; only once Progress().state is Finished (nullptr before).
  const TnrwReport* Report() const;

  // Runs the report on a new thread against the database at `database`, its statements
  // side by side on `jobs` read connections (see Connection::BeginRead).
  void Start(const std::string& database, int jobs);

 private:
  void Execute(const std::string& database, int jobs);
  void SetState(RunState state, std::string message = {});

  const std::string id_;
  PreparedReport prepared_;
  const std::string title_;
  const LocaleSettings locale_;
  const std::shared_ptr<StopToken> stop_;
  mutable std::mutex mutex_;
  mutable std::condition_variable ended_;
  RunProgress progress_;
  std::thread thread_;
};

// Raised by ReportRuns::Start when the set number of runs are running.
class RunsBusy : public Exception {
 public:
  using Exception::Exception;
};

class ReportRuns {
 public:
  // `maxRunning` runs at once (at least 1), each reading with `jobs` read connections;
  // `kept` finished runs are kept, the oldest dropped first.
  ReportRuns(std::string database, size_t maxRunning, int jobs = 1, size_t kept = 16);
  ~ReportRuns();
  ReportRuns(const ReportRuns&) = delete;
  ReportRuns& operator=(const ReportRuns&) = delete;

  size_t MaxRunning() const { return maxRunning_; }
  // Starts a run of `prepared` and returns it; raises RunsBusy when MaxRunning() runs are
  // still running.
  std::shared_ptr<ReportRun> Start(PreparedReport prepared, const LocaleSettings& locale);
  // nullptr for an unknown or dropped run.
  std::shared_ptr<ReportRun> Find(const std::string& id) const;

 private:
  const std::string database_;
  const size_t maxRunning_;
  const int jobs_;
  const size_t kept_;
  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<ReportRun>> runs_;  // oldest first
};

// 32 random hexadecimal digits from the system's random source, for run identifiers and
// tokens nobody can guess.
std::string RandomHex(size_t bytes = 16);

}  // namespace nrw::app
