// The run a thread works for: a thread's own scope over the process's, each a plain pointer
// to a token that the scope's owner keeps alive.
#include "nrw/Interrupt.h"

#include <atomic>

#include "nrw/Messages.h"
#include "nrw/StopToken.h"

namespace nrw {
namespace {

std::atomic<const StopToken*> processToken{nullptr};
thread_local const StopToken* threadToken = nullptr;

}  // namespace

EInterrupted::EInterrupted(int reason)
    : Exception(reason == StopToken::kCancelled ? Tr("the run was cancelled") : Tr("interrupted")),
      reason_(reason) {}

const StopToken* CurrentStopToken() noexcept {
  return threadToken != nullptr ? threadToken : processToken.load();
}

void ThrowIfInterrupted() {
  if (const StopToken* token = CurrentStopToken())
    token->ThrowIfRequested();
}

StopScope::StopScope(const StopToken& token) : previous_(threadToken) {
  threadToken = &token;
}

StopScope::~StopScope() {
  threadToken = previous_;
}

ProcessStopScope::ProcessStopScope(const StopToken& token) : previous_(processToken.load()) {
  processToken.store(&token);
}

ProcessStopScope::~ProcessStopScope() {
  processToken.store(previous_);
}

}  // namespace nrw
