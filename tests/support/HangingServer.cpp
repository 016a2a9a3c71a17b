// One thread polls the listening socket, a wake-up pipe and every connection; bytes are
// copied to the peer while the server is not frozen.
#include "support/HangingServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace nrwtest {
namespace {

int ConnectUnix(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written <= 0)
      return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

HangingServer::HangingServer(std::string socketPath) : socketPath_(std::move(socketPath)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is left at 0, so bind picks a free one and getsockname reads it back into address for
  // port_.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot listen on the loopback");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

HangingServer::~HangingServer() {
  stopping_ = true;
  // Serve waits in poll without a timeout, so setting stopping_ alone would leave join blocked;
  // the byte in the pipe ends that wait. After the join no other thread touches pairs_.
  [[maybe_unused]] const ssize_t written = ::write(wake_[1], "x", 1);
  thread_.join();
  for (const Pair& pair : pairs_) {
    ::close(pair.client);
    if (pair.server >= 0)
      ::close(pair.server);
  }
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void HangingServer::Freeze() {
  // No wake-up is needed: Serve tests the flag after each read, so the next bytes to arrive
  // already meet it.
  frozen_ = true;
}

void HangingServer::Sever() {
  severing_ = true;
  [[maybe_unused]] const ssize_t written = ::write(wake_[1], "x", 1);
}

void HangingServer::Serve() {
  char buffer[1 << 16];
  while (!stopping_) {
    std::vector<pollfd> waits{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (const Pair& pair : pairs_) {
      waits.push_back({pair.client, POLLIN, 0});
      // A pair without a server side still takes its slot, with fd -1 that poll ignores, so the
      // index arithmetic below holds.
      waits.push_back({pair.server, static_cast<short>(pair.server >= 0 ? POLLIN : 0), 0});
    }
    if (::poll(waits.data(), waits.size(), -1) < 0)
      continue;
    if (waits[1].revents != 0) {
      while (::read(wake_[0], buffer, sizeof buffer) == sizeof buffer) {
      }
      // The exchange consumes the request, so a later wake-up does not cut connections made since.
      if (severing_.exchange(false)) {
        for (const Pair& pair : pairs_) {
          ::close(pair.client);
          if (pair.server >= 0)
            ::close(pair.server);
        }
        pairs_.clear();
      }
      // The waits describe the pairs as they were before the clear, so they are rebuilt before
      // use.
      continue;
    }
    std::vector<size_t> closed;
    for (size_t i = 0; i < pairs_.size(); ++i) {
      for (const bool fromClient : {true, false}) {
        // Slots 0 and 1 are the listener and the pipe; pair 1 has its client at 4 and its server
        // at 5.
        const pollfd& wait = waits[2 + 2 * i + (fromClient ? 0 : 1)];
        if (wait.fd < 0 || wait.revents == 0)
          continue;
        const ssize_t got = ::read(wait.fd, buffer, sizeof buffer);
        if (got <= 0) {
          closed.push_back(i);
          break;
        }
        // Frozen bytes are read and dropped in both directions, while held_ counts the client's
        // alone.
        if (frozen_) {
          if (fromClient)
            held_ += static_cast<size_t>(got);
          continue;
        }
        const int peer = fromClient ? pairs_[i].server : pairs_[i].client;
        if (!WriteAll(peer, buffer, static_cast<size_t>(got))) {
          closed.push_back(i);
          break;
        }
      }
    }
    // Erasing from the highest index down keeps the remaining ones valid: with 0 and 2 closed, 2
    // goes first.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
      ::close(pairs_[*it].client);
      if (pairs_[*it].server >= 0)
        ::close(pairs_[*it].server);
      pairs_.erase(pairs_.begin() + static_cast<long>(*it));
    }
    // Accepting comes last because a pair added earlier would have no slots in waits. While
    // frozen, the client is accepted but gets no server connection.
    if (waits[0].revents & POLLIN) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0)
        pairs_.push_back({client, frozen_ ? -1 : ConnectUnix(socketPath_)});
    }
  }
}

}  // namespace nrwtest
