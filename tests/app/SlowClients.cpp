#include "SlowClients.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <string>

namespace nrwtest {
namespace {

using Clock = std::chrono::steady_clock;

bool SendAll(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
         static_cast<ssize_t>(text.size());
}

}  // namespace

SlowClients::SlowClients(int port, int count, int sources, std::chrono::milliseconds interval)
    : port_(port), interval_(interval), connections_(count) {
  for (int i = 0; i < count; ++i)
    connections_[i].source = i % std::max(sources, 1);
  thread_ = std::thread([this] { Drive(); });
}

SlowClients::~SlowClients() {
  stop_ = true;
  thread_.join();
  for (Connection& connection : connections_) {
    if (connection.fd >= 0)
      ::close(connection.fd);
  }
}

void SlowClients::Open(Connection& connection) const {
  connection.started = false;
  connection.fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (connection.fd < 0)
    return;
  // A connect that the server's full backlog holds up gives up soon and is tried again.
  const timeval patience{0, 200 * 1000};
  ::setsockopt(connection.fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = htonl(0x7F000002 + connection.source);  // 127.0.0.2 + source
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port_));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(connection.fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
      ::connect(connection.fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    ::close(connection.fd);
    connection.fd = -1;
    return;
  }
  ::fcntl(connection.fd, F_SETFL, ::fcntl(connection.fd, F_GETFL) | O_NONBLOCK);
  connection.started = SendAll(connection.fd, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
}

void SlowClients::Drive() {
  for (Connection& connection : connections_)
    Open(connection);
  Clock::time_point tick = Clock::now() + interval_;
  std::vector<pollfd> polled;
  std::vector<Connection*> owners;
  while (!stop_) {
    polled.clear();
    owners.clear();
    for (Connection& connection : connections_) {
      if (connection.fd >= 0) {
        polled.push_back({connection.fd, POLLIN, 0});
        owners.push_back(&connection);
      }
    }
    // Short polls, so the end of the object is seen soon.
    const auto untilTick =
        std::chrono::duration_cast<std::chrono::milliseconds>(tick - Clock::now()).count();
    const int timeout = static_cast<int>(std::clamp<long long>(untilTick, 0, 50));
    const int ready = ::poll(polled.data(), polled.size(), timeout);
    for (size_t i = 0; ready > 0 && i < polled.size(); ++i) {
      if (polled[i].revents == 0)
        continue;
      // Whatever the server does, answering or closing, ends this connection; open another.
      ::close(owners[i]->fd);
      owners[i]->fd = -1;
      ++closed_;
      Open(*owners[i]);
    }
    if (Clock::now() < tick)
      continue;
    int sent = 0;
    for (Connection& connection : connections_) {
      if (connection.fd < 0)
        Open(connection);
      if (connection.fd < 0)
        continue;
      if (!connection.started)
        connection.started = SendAll(connection.fd, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
      else if (SendAll(connection.fd, "X-Slow: 1\r\n"))
        ++sent;
    }
    tick += interval_;
    {
      const std::lock_guard lock(mutex_);
      ++rounds_;
      lastRoundSent_ = sent;
    }
    roundDone_.notify_all();
  }
}

int SlowClients::WaitForRound(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  roundDone_.wait_until(lock, deadline, [this] { return rounds_ > roundsSeen_; });
  roundsSeen_ = rounds_;
  return lastRoundSent_;
}

void ExpectFreshRequestsAnsweredUnderSlowClients(int port, int count, int rounds,
                                                 std::chrono::milliseconds interval) {
  SlowClients slow(port, count, /*sources=*/10, interval);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int sent = slow.WaitForRound(Clock::now() + 2 * interval + std::chrono::seconds(1));
    // Most slow connections are open and sending while the fresh request goes out.
    EXPECT_GE(sent, count * 9 / 10);
    httplib::Client fresh("127.0.0.1", port);
    fresh.set_connection_timeout(1, 0);
    fresh.set_read_timeout(1, 0);
    fresh.set_write_timeout(1, 0);
    const auto response = fresh.Get("/static/nrw.css");
    ASSERT_TRUE(response) << "no answer within a second: " << httplib::to_string(response.error());
    EXPECT_EQ(response->status, 200);
  }
}

}  // namespace nrwtest
