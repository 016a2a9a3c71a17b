// Passwords of `nrw serve`'s users, through libsodium: Argon2id hashes in the text form
// crypto_pwhash_str writes ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), made at the
// interactive cost (64 MiB, about a tenth of a second), and random secrets for session ids.
// A password is never kept beyond the call that reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nrw::app {

inline constexpr size_t kMinPasswordLength = 8;     // characters
inline constexpr size_t kMaxPasswordLength = 1024;  // bytes

// Raises UsageError unless `password` has kMinPasswordLength to kMaxPasswordLength
// characters and no control character.
void CheckNewPassword(std::string_view password);

// A new Argon2id hash of `password` with a fresh salt; raises Exception when there is not
// the memory for it.
std::string HashPassword(std::string_view password);

// True when `hash` is an Argon2id hash in libsodium's text form.
bool IsArgon2idHash(std::string_view hash);

// True when `password` is the one `hash` was made of. Takes the same time whatever the
// password; false for a hash that is not Argon2id.
bool VerifyPassword(const std::string& hash, std::string_view password);

// `bytes` random bytes from the system's random source, as hexadecimal digits.
std::string RandomSecretHex(size_t bytes);

// Equal secrets, compared in time that does not depend on where they differ.
bool SameSecretBytes(std::string_view a, std::string_view b);

}  // namespace nrw::app
