// The TLS settings of `nrw serve --tls-cert FILE --tls-key FILE`, through OpenSSL: the
// certificate chain and its private key, checked to belong together when the server starts,
// TLS 1.2 at least. The connections use it through WebConnections.h.
#pragma once

#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace nrw::app {

class TlsContext {
 public:
  // Raises UsageError naming the file and OpenSSL's reason when either cannot be used.
  TlsContext(const std::string& certificateFile, const std::string& keyFile);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  SSL_CTX* Get() const { return context_; }

 private:
  SSL_CTX* context_ = nullptr;
};

}  // namespace nrw::app
