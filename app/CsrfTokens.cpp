// HMAC-SHA-256 tokens through OpenSSL.
#include "app/CsrfTokens.h"

#include <openssl/crypto.h>  // CRYPTO_memcmp
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "nrw/Exception.h"

namespace nrw::app {
namespace {

// What the MAC covers: a purpose, so that the key can sign other things later, then the
// binding.
constexpr std::string_view kPurpose{"nrw-csrf\0", 9};

}  // namespace

// RAND_bytes reports success only with 1; going on after a failure would leave the key's bytes
// unset. The key lives in this object alone, so tokens made with an earlier one no longer match.
CsrfTokens::CsrfTokens() {
  if (RAND_bytes(key_.data(), static_cast<int>(key_.size())) != 1)
    throw Exception("cannot make the server's form key: no random bytes");
}

std::string CsrfTokens::For(std::string_view binding) const {
  // Copies all nine bytes of the purpose, its closing NUL included, which marks where the binding
  // starts.
  std::string message(kPurpose);
  message += binding;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac,
           &length) == nullptr)
    throw Exception("cannot make a form token");
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xA7 becomes "a7", and the 32 bytes of SHA-256 become 64 digits.
    token += kDigits[mac[i] >> 4];
    token += kDigits[mac[i] & 0xF];
  }
  return token;
}

bool CsrfTokens::Matches(std::string_view binding, std::string_view token) const {
  if (binding.empty())
    return false;
  // No token is stored; the expected one is computed again from the binding.
  const std::string expected = For(binding);
  // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // sides.
  return token.size() == expected.size() &&
         CRYPTO_memcmp(token.data(), expected.data(), expected.size()) == 0;
}

}  // namespace nrw::app
