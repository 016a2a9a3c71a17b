// A run's one way to stop. Each run makes a StopToken and hands it to its connection, which
// shares it with its read connections. Request flips it from anywhere (a signal handler,
// "Cancelar" on another thread), and every wait of that run sees it: SQLite's lock waits and
// long statements, PostgreSQL's connecting and its answers, the read connections' set-up,
// and the run's own row and statement boundaries (ThrowIfInterrupted, nrw/Interrupt.h).
// A request stays; a new run takes a new token.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace nrw {

class StopToken {
 public:
  // The reason of a stop that a person asked for in a front end, not by a signal.
  static constexpr int kCancelled = -1;

  // Raises Exception when the system gives no descriptor to wake the waits with.
  StopToken();
  // Stopped also when `parent` is: a run's read connections share one, so the run can end
  // their statements when it no longer needs them while they still see its own stop.
  explicit StopToken(std::shared_ptr<const StopToken> parent);
  ~StopToken();
  StopToken(const StopToken&) = delete;
  StopToken& operator=(const StopToken&) = delete;

  // Safe in a signal handler and from any thread: keeps the first reason asked (a signal
  // number, or kCancelled) and wakes every wait on the token.
  void Request(int reason) noexcept;

  // The reason asked of this token, else of its parent; 0 while none was.
  int Reason() const noexcept;
  bool Requested() const noexcept { return Reason() != 0; }
  // Raises EInterrupted with the reason once requested.
  void ThrowIfRequested() const;

  // Descriptors that poll(2) finds readable from the request on (this token's and its
  // parents'), for a wait that also watches descriptors of its own.
  std::vector<int> Descriptors() const;
  // Sleeps up to `timeout`, ending as soon as a stop is requested; true when one was.
  bool WaitFor(std::chrono::milliseconds timeout) const noexcept;

 private:
  std::shared_ptr<const StopToken> parent_;
  std::atomic<int> reason_{0};
  int wake_ = -1;  // an eventfd, written once by Request and never read
};

}  // namespace nrw
