// How `nrw serve` bounds its connections so that slow or greedy clients cannot make it
// unreachable: fresh requests are answered while many slow clients hold connections, a
// request must arrive whole within its time, an idle connection is closed, and an address
// (and the server) holds a bounded number of connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <vector>

#include "RunningWebServer.h"
#include "SlowClients.h"
#include "support/FixtureDatabase.h"
#include "support/TemporaryFolder.h"

namespace nrwtest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nrw::app::WebServerSettings;

// A connection to 127.0.0.1:port from the loopback address `source`, closed with the object.
class Connection {
 public:
  Connection(int port, const char* source) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Connected() const { return connected_; }
  bool Send(const std::string& text) {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // True when the server sent something or closed before `wait` ran out.
  bool Answered(std::chrono::milliseconds wait) {
    pollfd watched{fd_, POLLIN, 0};
    return ::poll(&watched, 1, static_cast<int>(wait.count())) > 0;
  }
  // Everything the server sends until it closes the connection, or until `deadline`.
  std::string ReadToEnd(Clock::time_point deadline) {
    std::string text;
    char buffer[4096];
    while (Clock::now() < deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (!Answered(std::max(left, 1ms)))
        continue;
      const ssize_t received = ::recv(fd_, buffer, sizeof buffer, 0);
      if (received <= 0) {
        closed_ = true;
        break;
      }
      text.append(buffer, static_cast<size_t>(received));
    }
    return text;
  }
  bool Closed() const { return closed_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

class WebConnectionsTest : public ::testing::Test {
 protected:
  WebServerSettings Settings() const {
    WebServerSettings settings;
    settings.database = database_.Path();
    settings.port = 0;
    settings.today = "2025-06-01";
    settings.presetFolder = folder_.File("presets");
    return settings;
  }

  FixtureDatabase database_;
  TemporaryFolder folder_;
};

TEST_F(WebConnectionsTest, FreshRequestsAreAnsweredWhileSlowClientsHoldConnections) {
  const RunningServer server(Settings());
  ExpectFreshRequestsAnsweredUnderSlowClients(server.Port(), /*count=*/200, /*rounds=*/12, 250ms);
}

TEST_F(WebConnectionsTest, ARequestMustArriveWholeWithinItsTime) {
  WebServerSettings settings = Settings();
  settings.connections.request = 1s;
  const RunningServer server(settings);
  const struct {
    const char* what;
    const char* start;    // sent at once
    const char* dribble;  // then one of these every 100 ms, 50 times at most
  } cases[] = {
      {"a head that never ends", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Slow: 1\r\n"},
      {"a body that comes a byte at a time",
       "POST /check HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
       "application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\n",
       "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Connection slow(server.Port(), "127.0.0.9");
    ASSERT_TRUE(slow.Connected());
    ASSERT_TRUE(slow.Send(c.start));
    int sent = 0;
    while (sent < 50 && !slow.Answered(100ms) && slow.Send(c.dribble))
      ++sent;
    // Cut off long before the client was done: every line kept it going before.
    EXPECT_LT(sent, 50);
    const std::string answer = slow.ReadToEnd(Clock::now() + 5s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    EXPECT_NE(answer.find("took longer than 1 s to arrive"), std::string::npos) << answer;
    EXPECT_TRUE(slow.Closed());
  }
  httplib::Client fresh("127.0.0.1", server.Port());
  const auto response = fresh.Get("/static/nrw.css");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

TEST_F(WebConnectionsTest, AnIdleConnectionIsClosed) {
  WebServerSettings settings = Settings();
  settings.connections.keepAlive = 300ms;
  const RunningServer server(settings);
  for (const bool afterARequest : {false, true}) {
    SCOPED_TRACE(afterARequest ? "after a request" : "before any request");
    Connection idle(server.Port(), "127.0.0.10");
    ASSERT_TRUE(idle.Connected());
    std::string answer;
    if (afterARequest) {
      ASSERT_TRUE(idle.Send("GET /static/nrw.css HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    }
    answer = idle.ReadToEnd(Clock::now() + 10s);
    EXPECT_TRUE(idle.Closed()) << "still open after 10 s";
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0) == 0, afterARequest) << answer;
  }
}

TEST_F(WebConnectionsTest, AnAddressAndTheServerHoldABoundedNumberOfConnections) {
  WebServerSettings settings = Settings();
  settings.connections.perAddress = 3;
  settings.connections.total = 5;
  settings.connections.keepAlive = 30s;
  const RunningServer server(settings);
  // Admitted connections wait for their request; a refused one is answered at once.
  const auto admitted = [](Connection& connection) {
    return connection.Connected() && !connection.Answered(200ms);
  };
  std::vector<std::unique_ptr<Connection>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<Connection>(server.Port(), "127.0.0.11"));
    EXPECT_TRUE(admitted(*held.back())) << i;
  }
  Connection fourth(server.Port(), "127.0.0.11");
  const std::string refused = fourth.ReadToEnd(Clock::now() + 5s);
  EXPECT_EQ(refused.rfind("HTTP/1.1 503", 0), 0u) << refused;
  EXPECT_NE(refused.find("your address holds the most connections this server takes from one "
                         "address (3)"),
            std::string::npos)
      << refused;
  // Other addresses are served, up to the server's own bound.
  held.push_back(std::make_unique<Connection>(server.Port(), "127.0.0.12"));
  EXPECT_TRUE(admitted(*held.back()));
  httplib::Client fresh("127.0.0.1", server.Port());
  const auto response = fresh.Get("/static/nrw.css");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  // The client closed its connection after the answer; the server gives the place back
  // when it sees the close, which may come a moment after the answer was read.
  bool fifth = false;
  for (const auto deadline = Clock::now() + 10s; !fifth && Clock::now() < deadline;) {
    auto next = std::make_unique<Connection>(server.Port(), "127.0.0.13");
    fifth = admitted(*next);
    if (fifth)
      held.push_back(std::move(next));
  }
  ASSERT_TRUE(fifth);
  Connection sixth(server.Port(), "127.0.0.14");
  const std::string full = sixth.ReadToEnd(Clock::now() + 5s);
  EXPECT_EQ(full.rfind("HTTP/1.1 503", 0), 0u) << full;
  EXPECT_NE(full.find("the server holds the most connections it takes (5)"), std::string::npos)
      << full;
  // A closed connection gives its place back.
  held.front().reset();
  bool again = false;
  for (const auto deadline = Clock::now() + 10s; !again && Clock::now() < deadline;) {
    Connection next(server.Port(), "127.0.0.11");
    again = admitted(next);
  }
  EXPECT_TRUE(again);
}

}  // namespace
}  // namespace nrwtest
