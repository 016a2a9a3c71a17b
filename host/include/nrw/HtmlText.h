// Text for HTML: escaping of text placed in elements and attribute values, shared by the HTML
// renderer and the web pages of nrw serve.
#pragma once

#include <string>
#include <string_view>

namespace nrw::render {

// `text` with & < > " ' written as character references; everything else unchanged (the
// caller passes valid UTF-8, see CleanText).
std::string EscapeHtml(std::string_view text);

// Base64 of the SHA-256 of `text`, as a Content-Security-Policy hash source takes it.
std::string Sha256Base64(std::string_view text);

}  // namespace nrw::render
