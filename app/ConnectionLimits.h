// How long and how many connections `nrw serve` gives its clients (see WebConnections.h).
#pragma once

#include <chrono>
#include <cstddef>

namespace nrw::app {

struct ConnectionLimits {
  // From a request's first byte to the end of its body, whatever pace the client keeps.
  std::chrono::milliseconds request{std::chrono::seconds(20)};
  // An open connection's wait for its next request (and for its first).
  std::chrono::milliseconds keepAlive{std::chrono::seconds(5)};
  // Each write to a client that reads slowly.
  std::chrono::milliseconds write{std::chrono::seconds(10)};
  size_t perAddress = 32;  // connections one address holds at once
  size_t total = 512;      // connections the server holds at once
};

}  // namespace nrw::app
