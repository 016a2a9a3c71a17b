// A TCP address on the loopback in front of a PostgreSQL server's unix socket, for the tests
// of a server that hangs or goes away: it passes every byte both ways until Freeze, then
// holds every connection open (also new ones, such as cancel requests) and passes nothing,
// as a stopped server does; Sever closes them all, as a server that went away does.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nrwtest {

class HangingServer {
 public:
  // `socketPath`: the server's socket file (".../.s.PGSQL.5432"). Raises std::runtime_error
  // when it cannot listen.
  explicit HangingServer(std::string socketPath);
  ~HangingServer();
  HangingServer(const HangingServer&) = delete;
  HangingServer& operator=(const HangingServer&) = delete;

  int Port() const { return port_; }
  // From now on nothing passes; what clients send is counted and dropped.
  void Freeze();
  // Closes every connection, frozen or not.
  void Sever();
  // Bytes clients sent since Freeze: more than 0 once one waits for an answer.
  size_t BytesHeld() const { return held_.load(); }

 private:
  struct Pair {
    int client;
    int server;  // -1 when frozen before the client came
  };
  void Serve();

  std::string socketPath_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> frozen_{false};
  std::atomic<bool> severing_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> held_{0};
  std::vector<Pair> pairs_;
  std::thread thread_;
};

}  // namespace nrwtest
