// Signal handlers of nrw.
#include "app/StopSignals.h"

#include "nrw/Interrupt.h"

namespace nrw::app {
namespace {

extern "C" void AskToStop(int signal) {
  RequestInterrupt(signal);
}

}  // namespace

void IgnoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

StopSignalScope::StopSignalScope() {
  struct sigaction stop {};
  stop.sa_handler = AskToStop;
  sigemptyset(&stop.sa_mask);
  // No SA_RESTART: a blocking open or read returns EINTR, so the command gets to its check.
  stop.sa_flags = 0;
  sigaction(SIGINT, &stop, &previousInterrupt_);
  sigaction(SIGTERM, &stop, &previousTerminate_);
}

StopSignalScope::~StopSignalScope() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
}

}  // namespace nrw::app
