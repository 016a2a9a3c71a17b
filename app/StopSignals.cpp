// Signal handlers of nrw. The handlers only flip the token and, later, end the process; all
// they touch is lock-free atomics and async-signal-safe calls (write, alarm, unlink, _exit).
#include "app/StopSignals.h"

#include <unistd.h>

#include <algorithm>  // std::min
#include <atomic>
#include <cstring>
#include <string>

#include "app/TemporaryFiles.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

std::atomic<StopToken*> signalledToken{nullptr};
std::atomic<int> firstSignal{0};
// "nrw: <interrupted>\n" in the command's language, written before any signal can come.
char forcedEndMessage[256];
size_t forcedEndLength = 0;

static_assert(std::atomic<StopToken*>::is_always_lock_free);

[[noreturn]] void EndNow(int signal) {
  RemoveTemporaryFiles();
  [[maybe_unused]] const ssize_t written =
      ::write(STDERR_FILENO, forcedEndMessage, forcedEndLength);
  ::_exit(StatusOfSignal(signal));
}

extern "C" void AskToStop(int signal) {
  int none = 0;
  if (!firstSignal.compare_exchange_strong(none, signal))
    EndNow(firstSignal.load());
  if (StopToken* token = signalledToken.load())
    token->Request(signal);
  ::alarm(StopSignalScope::kForcedEndSeconds);
}

extern "C" void EndAfterGrace(int) {
  EndNow(firstSignal.load());
}

void Install(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time on a thread: the second signal waits for the first's handler.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGALRM);
  // No SA_RESTART: a blocking open or read returns EINTR, so the command gets to its check.
  action.sa_flags = 0;
  sigaction(signal, &action, previous);
}

}  // namespace

void IgnoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

StopSignalScope::StopSignalScope(std::shared_ptr<StopToken> stop)
    : stop_(std::move(stop)), process_(*stop_) {
  const std::string message = std::string("nrw: ") + Tr("interrupted") + "\n";
  forcedEndLength = std::min(message.size(), sizeof forcedEndMessage);
  std::memcpy(forcedEndMessage, message.data(), forcedEndLength);
  firstSignal.store(0);
  signalledToken.store(stop_.get());
  Install(SIGALRM, EndAfterGrace, &previousAlarm_);
  Install(SIGINT, AskToStop, &previousInterrupt_);
  Install(SIGTERM, AskToStop, &previousTerminate_);
}

StopSignalScope::~StopSignalScope() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
  ::alarm(0);
  sigaction(SIGALRM, &previousAlarm_, nullptr);
  signalledToken.store(nullptr);
}

}  // namespace nrw::app
