// The style sheet and the script of the web front end, served by nrw itself from
// /static/nrw.css and /static/nrw.js (the pages hold no inline style or script).
#pragma once

#include <string_view>

namespace nrw::app {

extern const std::string_view kWebStyleSheet;
extern const std::string_view kWebScript;

}  // namespace nrw::app
