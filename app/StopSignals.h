// The signals that stop nrw cleanly: SIGINT and SIGTERM ask the running command to stop
// at its next row or statement boundary (see nrw/Interrupt.h); it then removes what it has
// half written and ends with 128 + the signal's number. SIGPIPE and SIGXFSZ are ignored, so
// a closed pipe or the file size limit fail the write that met them, which is reported and
// cleaned up like any other failed write.
#pragma once

namespace nrw::app {

void InstallStopSignals();

// The exit status of a command stopped by `signal`.
constexpr int StatusOfSignal(int signal) {
  return 128 + signal;
}

}  // namespace nrw::app
