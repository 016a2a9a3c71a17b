// Escaping for HTML and the hash that lets a Content-Security-Policy allow one style element.
#include "nrw/HtmlText.h"

#include <openssl/evp.h>  // EVP_Digest, EVP_EncodeBlock

#include "nrw/Exception.h"

namespace nrw::render {

// Works byte by byte in one pass, so the ampersand of an entity just written is not escaped again.
// Both kinds of quote are replaced, which lets the result stand inside a quoted attribute too.
std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string Sha256Base64(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw Exception("SHA-256 failed");
  // Base64 makes 4 characters of every 3 bytes, padded, plus a closing NUL: the 32 bytes of
  // SHA-256 give 44. The returned size leaves the NUL out.
  unsigned char encoded[2 * EVP_MAX_MD_SIZE];
  const int size = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(size));
}

}  // namespace nrw::render
