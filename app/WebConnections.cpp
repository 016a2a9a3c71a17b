// Connections with a thread each, admitted by address, read on a stream with deadlines.
#include "app/WebConnections.h"

#include <fcntl.h>
#include <netdb.h>  // getnameinfo
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "nrw/Messages.h"

namespace nrw::app {
namespace {

using Clock = std::chrono::steady_clock;

thread_local bool requestTimedOut = false;

// The numeric address and port of a socket's peer (`peer`) or of its own end.
bool SocketAddress(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  sockaddr* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0)
    return false;
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (::getnameinfo(raw, length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return false;
  ip = host;
  port = std::atoi(service);
  return true;
}

// Answers a connection that is not admitted, without waiting for it to read, and closes it.
void RefuseConnection(int fd, const std::string& message) {
  const std::string response = fmt::format(
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Content-Length: {}\r\nRetry-After: 5\r\nCache-Control: no-store\r\n"
      "X-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n{}",
      message.size(), message);
  [[maybe_unused]] const ssize_t sent =
      ::send(fd, response.data(), response.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace

bool RequestTimedOut() {
  return requestTimedOut;
}

// How many connections each address and the server hold; a ticket is one of them.
class BoundedHttpServer::Admission {
 public:
  explicit Admission(const ConnectionLimits& limits) : limits_(limits) {}

  class Ticket {
   public:
    Ticket(Admission& admission, std::string address)
        : admission_(&admission), address_(std::move(address)) {}
    Ticket(Ticket&& other) noexcept
        : admission_(std::exchange(other.admission_, nullptr)),
          address_(std::move(other.address_)) {}
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket() {
      if (admission_ != nullptr)
        admission_->Leave(address_);
    }

   private:
    Admission* admission_;
    std::string address_;
  };

  // A ticket, or the reason the connection is refused.
  std::optional<Ticket> Enter(const std::string& address, std::string& refusal) {
    const std::lock_guard lock(mutex_);
    if (total_ >= limits_.total) {
      refusal = TrFormat("the server holds the most connections it takes ({}); try again shortly",
                         limits_.total);
      return std::nullopt;
    }
    size_t& held = byAddress_[address];
    if (held >= limits_.perAddress) {
      refusal = TrFormat(
          "your address holds the most connections this server takes from one address ({}); "
          "try again shortly",
          limits_.perAddress);
      return std::nullopt;
    }
    ++held;
    ++total_;
    return Ticket(*this, address);
  }

 private:
  void Leave(const std::string& address) {
    const std::lock_guard lock(mutex_);
    --total_;
    const auto found = byAddress_.find(address);
    if (--found->second == 0)
      byAddress_.erase(found);
  }

  const ConnectionLimits& limits_;
  std::mutex mutex_;
  std::map<std::string, size_t> byAddress_;
  size_t total_ = 0;
};

// A thread for each connection. Only the listening thread enqueues and shuts down.
class BoundedHttpServer::ConnectionThreads : public httplib::TaskQueue {
 public:
  ~ConnectionThreads() override { shutdown(); }

  void enqueue(std::function<void()> task) override {
    JoinFinished();
    auto worker = std::make_unique<Worker>();
    Worker* running = worker.get();
    try {
      running->thread = std::thread([running, task = std::move(task)] {
        task();
        running->done = true;
      });
    } catch (const std::system_error&) {
      // No thread to be had: serve the connection here rather than drop it unanswered.
      task();
      return;
    }
    workers_.push_back(std::move(worker));
  }

  void shutdown() override {
    for (const auto& worker : workers_)
      worker->thread.join();
    workers_.clear();
  }

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> done = false;
  };

  void JoinFinished() {
    workers_.remove_if([](const std::unique_ptr<Worker>& worker) {
      if (!worker->done)
        return false;
      worker->thread.join();
      return true;
    });
  }

  std::list<std::unique_ptr<Worker>> workers_;
};

// One connection's socket (or its TLS session) as cpp-httplib reads and writes it. Reads are
// buffered and end at the deadline of the request being read; every wait also ends when the
// server stops.
class BoundedHttpServer::ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(int fd, int stopEvent, const ConnectionLimits& limits, SSL* tls)
      : fd_(fd), stopEvent_(stopEvent), limits_(limits), tls_(tls) {}

  // The TLS handshake, within a request's time; false when it failed or took longer.
  bool Handshake() {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0 || SSL_set_fd(tls_, fd_) != 1)
      return false;
    const Clock::time_point deadline = Clock::now() + limits_.request;
    for (;;) {
      ERR_clear_error();
      const int result = SSL_accept(tls_);
      if (result == 1)
        return true;
      if (WaitForTls(SSL_get_error(tls_, result), deadline) <= 0)
        return false;
    }
  }
  // Tells the client the session ends, without waiting for its answer.
  void EndTls() {
    ERR_clear_error();
    SSL_shutdown(tls_);
  }

  // True once a request's first byte is there, within `idle`.
  bool WaitForRequest(std::chrono::milliseconds idle) {
    return Buffered() || Wait(POLLIN, Clock::now() + idle) > 0;
  }
  void BeginRequest() {
    deadline_ = Clock::now() + limits_.request;
    requestTimedOut = false;
  }
  bool TimedOut() const { return requestTimedOut; }

  bool is_readable() const override { return Buffered() || Wait(POLLIN, deadline_) > 0; }
  bool is_writable() const override { return Wait(POLLOUT, Clock::now() + limits_.write) > 0; }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      const ssize_t received = tls_ != nullptr ? ReceiveTls() : Receive();
      if (received <= 0)
        return received;
      begin_ = 0;
      end_ = static_cast<size_t>(received);
    }
    const size_t count = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, count);
    begin_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    const Clock::time_point deadline = Clock::now() + limits_.write;
    if (tls_ != nullptr) {
      for (;;) {
        ERR_clear_error();
        const int sent = SSL_write(tls_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        if (sent > 0)
          return sent;
        if (WaitForTls(SSL_get_error(tls_, sent), deadline) <= 0)
          return -1;
      }
    }
    if (Wait(POLLOUT, deadline) <= 0)
      return -1;
    const ssize_t sent = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    return sent < 0 ? -1 : sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    SocketAddress(fd_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    SocketAddress(fd_, false, ip, port);
  }
  socket_t socket() const override { return fd_; }

 private:
  bool Buffered() const { return begin_ < end_ || (tls_ != nullptr && SSL_pending(tls_) > 0); }

  // -1 for a failure, 0 at the end of the stream, else the bytes now in the buffer.
  ssize_t Receive() {
    const int ready = Wait(POLLIN, deadline_);
    if (ready <= 0) {
      requestTimedOut = ready == 0;
      return -1;
    }
    const ssize_t received = ::recv(fd_, buffer_, sizeof buffer_, 0);
    return received < 0 ? -1 : received;
  }
  ssize_t ReceiveTls() {
    for (;;) {
      ERR_clear_error();
      const int received = SSL_read(tls_, buffer_, sizeof buffer_);
      if (received > 0)
        return received;
      const int error = SSL_get_error(tls_, received);
      if (error == SSL_ERROR_ZERO_RETURN)
        return 0;
      const int ready = WaitForTls(error, deadline_);
      if (ready <= 0) {
        requestTimedOut = ready == 0;
        return -1;
      }
    }
  }
  // After a TLS call that could not go on: waits for what it wants, as Wait; -1 for an error.
  int WaitForTls(int error, Clock::time_point until) const {
    if (error == SSL_ERROR_WANT_READ)
      return Wait(POLLIN, until);
    if (error == SSL_ERROR_WANT_WRITE)
      return Wait(POLLOUT, until);
    return -1;
  }

  // 1 when the socket is ready for `events` before `until`, 0 when the time is up, -1 when
  // the server stops or polling fails.
  int Wait(short events, Clock::time_point until) const {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0)
        return 0;
      pollfd watched[2] = {{fd_, events, 0}, {stopEvent_, POLLIN, 0}};
      const int ready =
          ::poll(watched, 2, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
      if (ready < 0 && errno != EINTR)
        return -1;
      if (ready <= 0)
        continue;
      if (watched[1].revents != 0)
        return -1;
      return 1;  // ready, or closed or failed: the read or send that follows tells which
    }
  }

  const int fd_;
  const int stopEvent_;
  const ConnectionLimits& limits_;
  SSL* const tls_;
  Clock::time_point deadline_ = Clock::now();
  char buffer_[4096];
  size_t begin_ = 0;
  size_t end_ = 0;
};

BoundedHttpServer::BoundedHttpServer(ConnectionLimits limits, RequestScopeFactory scope)
    : limits_(limits),
      scope_(std::move(scope)),
      admission_(std::make_unique<Admission>(limits_)),
      stopEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (stopEvent_ < 0)
    throw std::system_error(errno, std::generic_category(), "eventfd");
  new_task_queue = [] { return new ConnectionThreads; };
}

BoundedHttpServer::~BoundedHttpServer() {
  ::close(stopEvent_);
}

void BoundedHttpServer::WidenListenQueue() {
  // The library listens with a queue of 5; a burst of connections would then be dropped
  // and tried again by their clients only a second later. Listening again widens it.
  ::listen(svr_sock_, SOMAXCONN);
}

bool BoundedHttpServer::Bind(const std::string& host, int port) {
  if (!bind_to_port(host, port))
    return false;
  WidenListenQueue();
  return true;
}

int BoundedHttpServer::BindToAnyPort(const std::string& host) {
  const int port = bind_to_any_port(host);
  if (port >= 0)
    WidenListenQueue();
  return port;
}

void BoundedHttpServer::Stop() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopEvent_, &one, sizeof one);
  // The library's stop closes the listening socket once; asked again, it would find none.
  if (svr_sock_ != INVALID_SOCKET)
    stop();
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
  std::string address;
  int port = 0;
  SocketAddress(sock, true, address, port);
  std::string refusal;
  const std::optional<Admission::Ticket> ticket = admission_->Enter(address, refusal);
  if (!ticket) {
    RefuseConnection(sock, refusal);
    return false;
  }
  const std::unique_ptr<SSL, void (*)(SSL*)> tls(tls_ != nullptr ? SSL_new(tls_) : nullptr,
                                                 SSL_free);
  ConnectionStream stream(sock, stopEvent_, limits_, tls.get());
  const bool secured = tls_ == nullptr || (tls && stream.Handshake());
  bool answered = secured;
  for (size_t served = 0; answered && served < keep_alive_max_count_; ++served) {
    if (!stream.WaitForRequest(limits_.keepAlive))
      break;
    stream.BeginRequest();
    bool closed = false;
    std::unique_ptr<RequestScope> scope;
    answered = process_request(stream, served + 1 == keep_alive_max_count_, closed,
                               [&](httplib::Request& request) {
                                 if (scope_)
                                   scope = scope_(request);
                               });
    scope.reset();
    answered = answered && !closed && !stream.TimedOut();
  }
  requestTimedOut = false;
  if (tls && secured)
    stream.EndTls();
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

}  // namespace nrw::app
