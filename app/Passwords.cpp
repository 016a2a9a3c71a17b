// Argon2id hashing and verifying, random secrets.
#include "app/Passwords.h"

#include <sodium.h>

#include "app/UsageError.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"
#include "nrw/Utf8.h"

namespace nrw::app {
namespace {

// Wraps libsodium for stored passwords and random secrets. Functions that hash, verify or draw
// random bytes initialise the library themselves, so callers need no start-up call. HashPassword
// does not apply the rules of CheckNewPassword; a caller setting a new password must run that
// check first.
void InitSodium() {
  // Safe to call from several threads and more than once.
  if (sodium_init() < 0)
    throw Exception(Tr("cannot start the cryptography library"));
}

}  // namespace

void CheckNewPassword(std::string_view password) {
  if (password.size() > kMaxPasswordLength)
    throw UsageError(TrFormat("the password is longer than {} bytes", kMaxPasswordLength));
  if (!IsValidUtf8(password))
    throw UsageError(Tr("the password is not UTF-8 text"));
  for (const char c : password) {
    // Plain char may be signed; without the cast the bytes of "é" (0xC3 0xA9) would be negative
    // and refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw UsageError(Tr("the password holds a control character"));
  }
  // Counts code points, not bytes: "éééé" is 8 bytes but 4 characters, so it is refused.
  if (CountCodePoints(password) < kMinPasswordLength)
    throw UsageError(TrFormat("the password must have at least {} characters", kMinPasswordLength));
}

std::string HashPassword(std::string_view password) {
  InitSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw Exception(Tr("not enough memory to hash the password"));
  return hash;
}

bool IsArgon2idHash(std::string_view hash) {
  return hash.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) == 0 &&
         hash.size() < crypto_pwhash_STRBYTES;
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
  InitSodium();
  if (!IsArgon2idHash(hash))
    return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string RandomSecretHex(size_t bytes) {
  InitSodium();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminating NUL: 16 bytes need 33 places, and pop_back leaves the
  // 32 digits.
  std::string text(bytes * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                 raw.size());
  sodium_memzero(raw.data(), raw.size());
  text.pop_back();
  return text;
}

bool SameSecretBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  // Only the contents are compared in constant time; a difference in length returns at once.
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace nrw::app
