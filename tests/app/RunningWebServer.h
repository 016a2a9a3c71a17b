// The web server of `nrw serve` on a free loopback port, serving on a thread of its own until
// the object ends.
#pragma once

#include <httplib.h>

#include <thread>

#include "app/WebServer.h"

namespace nrwtest {

class RunningServer {
 public:
  explicit RunningServer(nrw::app::WebServerSettings settings) : server_(std::move(settings)) {
    port_ = server_.Bind();
    thread_ = std::thread([this] { server_.Listen(); });
    // The first answer means the server is accepting, so Stop will find it listening.
    httplib::Client client("127.0.0.1", port_);
    client.Get("/static/nrw.css");
  }
  ~RunningServer() {
    server_.Stop();
    thread_.join();
  }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;
  int Port() const { return port_; }

 private:
  nrw::app::WebServer server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace nrwtest
