// Loading the server's certificate and key.
#include "app/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "app/UsageError.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

// The reason OpenSSL gives for its last failure, and its queue emptied.
std::string OpenSslReason() {
  // ERR_get_error takes the earliest entry of the queue. The entries left are dropped, or a later
  // failure would report one of them as its own reason.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0)
    return Tr("unknown reason");
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

TlsContext::TlsContext(const std::string& certificateFile, const std::string& keyFile) {
  context_ = SSL_CTX_new(TLS_server_method());
  if (context_ == nullptr)
    throw UsageError(TrFormat("cannot set up TLS: {}", OpenSslReason()));
  SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
  // A write may return with part of the data sent, and a retry may pass the same bytes from
  // another address.
  SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_options(
      context_, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  // A constructor that throws gets no destructor call, so the context is freed here. The caller's
  // message, with OpenSslReason in it, is built before this body runs.
  const auto fail = [this](std::string message) {
    SSL_CTX_free(context_);
    context_ = nullptr;
    return UsageError(std::move(message));
  };
  if (SSL_CTX_use_certificate_chain_file(context_, certificateFile.c_str()) != 1)
    throw fail(TrFormat("--tls-cert {}: {}", certificateFile, OpenSslReason()));
  if (SSL_CTX_use_PrivateKey_file(context_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    throw fail(TrFormat("--tls-key {}: {}", keyFile, OpenSslReason()));
  // Two files that each load may still not belong together.
  if (SSL_CTX_check_private_key(context_) != 1)
    throw fail(
        TrFormat("--tls-key {} is not the key of the certificate {}", keyFile, certificateFile));
}

TlsContext::~TlsContext() {
  // OpenSSL counts references, so a connection still open keeps the context alive past this call.
  SSL_CTX_free(context_);
}

}  // namespace nrw::app
