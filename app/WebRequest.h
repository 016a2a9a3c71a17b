// Reading what a browser sends: form bodies (application/x-www-form-urlencoded), cookies,
// host names, and comparing secrets without leaking their length of agreement through timing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nrw::app {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The fields of a urlencoded body, in order; nullopt when it is malformed (a bad escape,
// text that is not UTF-8, more than `maxFields` fields).
std::optional<FormFields> ParseFormBody(std::string_view body, size_t maxFields);

// The value of cookie `name` in a Cookie header, empty when there is none.
std::string CookieValue(std::string_view header, std::string_view name);

// Equal texts, compared in time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopback(const std::string& host);

}  // namespace nrw::app
