// The pending stop request and the connection it interrupts, both lock-free atomics so a
// signal handler may touch them.
#include "nrw/Interrupt.h"

#include <atomic>

#include "nrw/Connection.h"
#include "nrw/Messages.h"

namespace nrw {
namespace {

std::atomic<int> pendingSignal{0};
std::atomic<Connection*> watchedConnection{nullptr};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<Connection*>::is_always_lock_free);

}  // namespace

EInterrupted::EInterrupted(int signal) : Exception(Tr("interrupted")), signal_(signal) {}

void RequestInterrupt(int signal) noexcept {
  int none = 0;
  pendingSignal.compare_exchange_strong(none, signal);
  if (Connection* connection = watchedConnection.load())
    connection->Interrupt();
}

int InterruptSignal() noexcept {
  return pendingSignal.load();
}

void ThrowIfInterrupted() {
  if (const int signal = pendingSignal.load())
    throw EInterrupted(signal);
}

void ClearInterrupt() noexcept {
  pendingSignal.store(0);
}

InterruptWatch::InterruptWatch(Connection& connection) {
  watchedConnection.store(&connection);
}

InterruptWatch::~InterruptWatch() {
  watchedConnection.store(nullptr);
}

}  // namespace nrw
