// Clients that hold a server's connections the way a slow-request attack does: each sends the
// start of a request and then one more header line every `interval`, never ending the head,
// and opens a new connection whenever the server closes one. They come from loopback source
// addresses of their own (127.0.0.2, 127.0.0.3, ...), as an attacker's would be another
// machine's, and talk only to 127.0.0.1. One thread drives them all until the object ends.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace nrwtest {

class SlowClients {
 public:
  // `count` connections to 127.0.0.1:`port`, spread over `sources` source addresses.
  SlowClients(int port, int count, int sources, std::chrono::milliseconds interval);
  ~SlowClients();
  SlowClients(const SlowClients&) = delete;
  SlowClients& operator=(const SlowClients&) = delete;

  // Waits for the next round (every connection sends one more line, all at once), or until
  // `deadline`; returns how many connections sent their line in the latest round.
  int WaitForRound(std::chrono::steady_clock::time_point deadline);
  // Connections the server closed (each was opened again at once).
  int Closed() const { return closed_; }

 private:
  struct Connection {
    int fd = -1;
    int source = 0;
    bool started = false;  // the request line went out
  };
  void Open(Connection& connection) const;
  void Drive();

  const int port_;
  const std::chrono::milliseconds interval_;
  std::vector<Connection> connections_;
  std::atomic<bool> stop_ = false;
  std::atomic<int> closed_ = 0;
  std::mutex mutex_;
  std::condition_variable roundDone_;
  int rounds_ = 0;      // rounds sent
  int roundsSeen_ = 0;  // of them, the ones WaitForRound returned
  int lastRoundSent_ = 0;
  std::thread thread_;
};

// Holds `count` slow clients from ten source addresses for `rounds` rounds of `interval`;
// after each round a fresh request from 127.0.0.1 must be answered within a second, and the
// slow clients must still hold nearly all their connections. Failures go to the running test.
void ExpectFreshRequestsAnsweredUnderSlowClients(int port, int count, int rounds,
                                                 std::chrono::milliseconds interval);

}  // namespace nrwtest
