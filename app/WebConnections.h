// The connections of `nrw serve`, bounded so that slow or greedy clients cannot make the
// server unreachable. cpp-httplib serves each connection on one of a few pool threads and
// bounds only each single read, so a client sending a header line every few seconds holds a
// thread for as long as it likes, and a few dozen of them block every other request. Here:
// - each connection has a thread of its own, so a slow one delays nobody else;
// - a request's head and body must arrive within `request` from its first byte, whatever
//   pace the client keeps (it is then answered 408, or closed before its first line ends);
// - an open connection waits at most `keepAlive` for its next request (its first, too);
// - an address holds at most `perAddress` connections and the server at most `total`; a
//   connection past either is answered 503 and closed at once.
// Every request is parsed and routed by cpp-httplib as before, on a stream of ours; with TLS,
// the stream is the TLS session, its handshake held to the same deadline as a request.
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

#include "app/ConnectionLimits.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace nrw::app {

// What lives while one request is answered, on its connection's thread (its language).
class RequestScope {
 public:
  virtual ~RequestScope() = default;
};
using RequestScopeFactory = std::function<std::unique_ptr<RequestScope>(const httplib::Request&)>;

// True while the calling connection thread answers a request whose head or body did not
// arrive in time (the library then refuses it as malformed; the refusal can say why).
bool RequestTimedOut();

class BoundedHttpServer : public httplib::Server {
 public:
  // `scope` is made for each request once its head is read, and ends once it is answered.
  BoundedHttpServer(ConnectionLimits limits, RequestScopeFactory scope);
  ~BoundedHttpServer() override;

  const ConnectionLimits& Limits() const { return limits_; }
  // Serves HTTPS with `tls` (which must outlive the server) instead of HTTP; before Listen.
  void UseTls(SSL_CTX* tls) { tls_ = tls; }

  // Binds as httplib::Server::bind_to_port and bind_to_any_port do, with a listening queue
  // long enough for a burst of connections.
  bool Bind(const std::string& host, int port);
  int BindToAnyPort(const std::string& host);
  // Stops listening and ends every connection at its next wait. A stop asked before the
  // server listens does nothing; ask again once it does.
  void Stop();

 private:
  class Admission;
  class ConnectionThreads;
  class ConnectionStream;

  bool process_and_close_socket(socket_t sock) override;
  void WidenListenQueue();

  const ConnectionLimits limits_;
  RequestScopeFactory scope_;
  std::unique_ptr<Admission> admission_;
  int stopEvent_ = -1;  // readable once the server stops
  SSL_CTX* tls_ = nullptr;
};

}  // namespace nrw::app
