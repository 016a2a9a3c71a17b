// One libpq session of the PostgreSQL loader, and the stop its waits obey. The session is
// non-blocking underneath: every wait for the server (connecting, a statement, room to
// send COPY data) polls the server's socket beside the stop token's descriptors, and looks
// at the load's own failures at least every 50 ms; a stop cancels what the server is doing
// for the session and raises. A session set to clean up ignores the
// stop instead and gives up at a deadline, so that a stopped load can still remove what it
// wrote.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/StopToken.h"

struct pg_conn;
struct pg_result;

namespace payroll {

// Raised in the parts of a load that another part's failure has stopped: that failure is
// the one to report.
class ELoadAbandoned : public nrw::Exception {
 public:
  ELoadAbandoned();
};

// What stops a load: its run's stop token (SIGINT, SIGTERM: the one of the thread that
// makes the LoadStop, nrw/Interrupt.h) or a failure in another of its sessions.
class LoadStop {
 public:
  LoadStop() : token_(nrw::CurrentStopToken()) {}
  bool Requested() const noexcept;
  // Raises nrw::EInterrupted for the run's stop, ELoadAbandoned for a failure elsewhere.
  void ThrowIfRequested() const;
  void Abandon() noexcept { abandoned_.store(true); }
  // What poll(2) finds readable once the run is asked to stop.
  std::vector<int> Descriptors() const;

 private:
  const nrw::StopToken* token_;
  std::atomic<bool> abandoned_{false};
};

class LoadSession {
 public:
  // Connects; raises nrw::Exception with libpq's reason when it cannot. With `ignoreStop`,
  // the session begins as IgnoreStopFor(*ignoreStop) leaves it.
  LoadSession(const std::string& conninfo, const LoadStop& stop,
              std::optional<std::chrono::milliseconds> ignoreStop = std::nullopt);
  ~LoadSession();
  LoadSession(const LoadSession&) = delete;
  LoadSession& operator=(const LoadSession&) = delete;

  // Runs statements that return no rows.
  void Exec(const std::string& sql);
  // Runs a query; its rows as text (NULL as an empty text).
  std::vector<std::vector<std::string>> Query(const std::string& sql);
  // COPY ... FROM STDIN with `data` as everything sent.
  void Copy(const std::string& sql, std::string_view data);

  // From now on the waits ignore the stop and raise once `limit` has passed (cleaning up
  // after a stop, a commit that must not be left halfway); what is left of a statement the
  // stop interrupted is read and dropped first.
  void IgnoreStopFor(std::chrono::milliseconds limit);
  // True while the connection is usable (not lost, no transaction left failed).
  bool Usable() const;
  bool InTransaction() const;

 private:
  struct Finish {
    void operator()(pg_conn* connection) const noexcept;
  };
  struct Clear {
    void operator()(pg_result* result) const noexcept;
  };
  using Result = std::unique_ptr<pg_result, Clear>;

  void Send(const std::string& sql);
  // The next result of the statement sent; null when it has no more.
  Result NextResult(const std::string& sql);
  // Every result of the statement sent, raising the first error among them.
  Result LastResult(const std::string& sql, int expected);
  void Flush(const std::string& sql);
  // Until the socket is ready (to read, or also to write); its poll events.
  int Wait(bool forWriting, const std::string& sql);
  void Cancel() noexcept;
  [[noreturn]] void Fail(const std::string& sql) const;
  [[noreturn]] void FailWith(pg_result* result, const std::string& sql) const;

  const LoadStop& stop_;
  std::unique_ptr<pg_conn, Finish> connection_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace payroll
