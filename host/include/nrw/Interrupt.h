// How a run stops from outside. Its StopToken (nrw/StopToken.h) is flipped; the run notices
// at its next row or statement boundary, or in the wait it is in, and unwinds with
// EInterrupted, so every owner releases what it holds on the way out. Code that has no
// connection at hand (the report's rows, the demo generator) asks the token of the run the
// calling thread works for: ThrowIfInterrupted.
#pragma once

#include "nrw/Exception.h"

namespace nrw {

class StopToken;

class EInterrupted : public Exception {
 public:
  // `reason` as StopToken::Request got it: a signal number, or StopToken::kCancelled.
  explicit EInterrupted(int reason);
  int Reason() const noexcept { return reason_; }
  // The signal that stopped the run, 0 when a person cancelled it.
  int Signal() const noexcept { return reason_ > 0 ? reason_ : 0; }

 private:
  int reason_;
};

// The token of the run the calling thread works for: the innermost StopScope of this
// thread, else the process's (ProcessStopScope); null when there is neither.
const StopToken* CurrentStopToken() noexcept;

// Raises EInterrupted when the calling thread's run was asked to stop.
void ThrowIfInterrupted();

// For as long as it lives, the calling thread works for the run of `token`. Scopes nest;
// each restores the one before it.
class StopScope {
 public:
  explicit StopScope(const StopToken& token);
  ~StopScope();
  StopScope(const StopScope&) = delete;
  StopScope& operator=(const StopScope&) = delete;

 private:
  const StopToken* previous_;
};

// For as long as it lives, every thread without a StopScope works for the run of `token`:
// a command that is one run (nrw run, nrw demo-db) and the threads it starts.
class ProcessStopScope {
 public:
  explicit ProcessStopScope(const StopToken& token);
  ~ProcessStopScope();
  ProcessStopScope(const ProcessStopScope&) = delete;
  ProcessStopScope& operator=(const ProcessStopScope&) = delete;

 private:
  const StopToken* previous_;
};

}  // namespace nrw
