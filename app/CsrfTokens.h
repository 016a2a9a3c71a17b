// The tokens that forms carry against cross-site requests. A token is the MAC of what it is
// bound to (today the browser's own random cookie; with sign-in, its session) under a key the
// server makes at start and never shows, so a page that can plant cookies still cannot make a
// token that matches one. Tokens are compared in time that does not depend on the contents.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace nrw::app {

class CsrfTokens {
 public:
  CsrfTokens();  // a fresh random key

  // 64 hexadecimal digits.
  std::string For(std::string_view binding) const;
  // False for an empty binding.
  bool Matches(std::string_view binding, std::string_view token) const;

 private:
  std::array<unsigned char, 32> key_;
};

}  // namespace nrw::app
