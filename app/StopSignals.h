// The signals that stop nrw cleanly. While a StopSignalScope lives (around `run` and
// `demo-db`), SIGINT and SIGTERM flip the command's stop token, and nothing more: the
// command notices at its next row or statement, or in the wait it is in, removes what it
// has half written and ends with 128 + the signal's number. A command that has not ended
// 5 s after the first signal, or that gets a second one, ends at once with that status,
// after removing the temporary files it still has (TemporaryFiles.h). Other commands keep
// the default actions.
// IgnoreWriteSignals, for the whole process: SIGPIPE and SIGXFSZ are ignored, so a closed
// pipe or the file size limit fail the write that met them, which is reported and cleaned up
// like any other failed write.
#pragma once

#include <signal.h>

#include <memory>

#include "nrw/Interrupt.h"
#include "nrw/StopToken.h"

namespace nrw::app {

void IgnoreWriteSignals();

class StopSignalScope {
 public:
  // Seconds from the first signal to the end of the process, however far the stop got.
  static constexpr unsigned kForcedEndSeconds = 5;

  // The signals flip `stop`, which is also the stop token of every thread of the process
  // for as long as the scope lives.
  explicit StopSignalScope(std::shared_ptr<StopToken> stop);
  ~StopSignalScope();  // the previous actions again
  StopSignalScope(const StopSignalScope&) = delete;
  StopSignalScope& operator=(const StopSignalScope&) = delete;

 private:
  std::shared_ptr<StopToken> stop_;
  ProcessStopScope process_;
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
  struct sigaction previousAlarm_ {};
};

// The exit status of a command stopped by `signal`.
constexpr int StatusOfSignal(int signal) {
  return 128 + signal;
}

}  // namespace nrw::app
