// The style sheet, the script and the icon of the web front end, served by nrw itself from
// /static/nrw.css, /static/nrw.js and /static/nrw.svg (the pages hold no inline style or
// script).
#pragma once

#include <string_view>

namespace nrw::app {

extern const std::string_view kWebStyleSheet;
extern const std::string_view kWebScript;
extern const std::string_view kWebIcon;

}  // namespace nrw::app
