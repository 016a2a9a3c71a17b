// Stopping a run from outside: a signal handler (or another thread) asks for it with
// RequestInterrupt, which also interrupts the statement running on the watched connection;
// the run notices at its next row or statement boundary (ThrowIfInterrupted) and unwinds
// with EInterrupted, so every owner releases what it holds on the way out.
#pragma once

#include "nrw/Exception.h"

namespace nrw {

class Connection;

class EInterrupted : public Exception {
 public:
  explicit EInterrupted(int signal);
  int Signal() const noexcept { return signal_; }

 private:
  int signal_;
};

// Safe to call from a signal handler: records `signal` (the first one asked stays) and
// calls Interrupt on the watched connection, if any.
void RequestInterrupt(int signal) noexcept;

// The signal of a pending request, 0 when none.
int InterruptSignal() noexcept;

// Raises EInterrupted when a request is pending.
void ThrowIfInterrupted();

// Forgets a pending request (a new command in the same process, tests).
void ClearInterrupt() noexcept;

// The connection RequestInterrupt interrupts, for as long as this object lives.
class InterruptWatch {
 public:
  explicit InterruptWatch(Connection& connection);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
};

}  // namespace nrw
