// The stop token: an atomic reason and an eventfd. Request does only what a signal handler
// may (an atomic exchange and one write); the eventfd is never read, so it stays readable
// and every later poll on it returns at once.
#include "nrw/StopToken.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>  // std::generic_category: strerror shares one buffer between threads

#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"

namespace nrw {

static_assert(std::atomic<int>::is_always_lock_free);

StopToken::StopToken() {
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0)
    throw Exception(
        TrFormat("cannot make a stop token: {}", std::generic_category().message(errno)));
}

StopToken::StopToken(std::shared_ptr<const StopToken> parent) : StopToken() {
  parent_ = std::move(parent);
}

StopToken::~StopToken() {
  ::close(wake_);
}

void StopToken::Request(int reason) noexcept {
  if (reason == 0)
    return;
  int none = 0;
  if (!reason_.compare_exchange_strong(none, reason))
    return;
  const uint64_t one = 1;
  // Fails only when the counter would overflow, which one write per token never makes it.
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

int StopToken::Reason() const noexcept {
  const int own = reason_.load();
  if (own != 0 || !parent_)
    return own;
  return parent_->Reason();
}

void StopToken::ThrowIfRequested() const {
  if (const int reason = Reason())
    throw EInterrupted(reason);
}

std::vector<int> StopToken::Descriptors() const {
  std::vector<int> descriptors;
  for (const StopToken* token = this; token != nullptr; token = token->parent_.get())
    descriptors.push_back(token->wake_);
  return descriptors;
}

bool StopToken::WaitFor(std::chrono::milliseconds timeout) const noexcept {
  if (Requested())
    return true;
  pollfd waits[8];
  nfds_t count = 0;
  for (const StopToken* token = this; token != nullptr && count < std::size(waits);
       token = token->parent_.get())
    waits[count++] = {token->wake_, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return Requested();
    const int ready = ::poll(waits, count, static_cast<int>(left.count()));
    if (ready > 0 || Requested())
      return Requested();
    if (ready < 0 && errno != EINTR)
      return Requested();
  }
}

}  // namespace nrw
