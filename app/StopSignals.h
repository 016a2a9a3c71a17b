// The signals that stop nrw cleanly. While a StopSignalScope lives (around `run` and
// `demo-db`), SIGINT and SIGTERM ask the running command to stop at its next row or
// statement boundary (see nrw/Interrupt.h); it then removes what it has half written and
// ends with 128 + the signal's number. Other commands keep the default actions.
// IgnoreWriteSignals, for the whole process: SIGPIPE and SIGXFSZ are ignored, so a closed
// pipe or the file size limit fail the write that met them, which is reported and cleaned up
// like any other failed write.
#pragma once

#include <signal.h>

namespace nrw::app {

void IgnoreWriteSignals();

class StopSignalScope {
 public:
  StopSignalScope();
  ~StopSignalScope();  // the previous actions again
  StopSignalScope(const StopSignalScope&) = delete;
  StopSignalScope& operator=(const StopSignalScope&) = delete;

 private:
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
};

// The exit status of a command stopped by `signal`.
constexpr int StatusOfSignal(int signal) {
  return 128 + signal;
}

}  // namespace nrw::app
