// Comparison of names that match regardless of letter case (parameter items, named values,
// table fields and result columns). Names are identifiers written in ASCII, so only ASCII
// letters fold.
#pragma once

#include <string_view>

namespace nrw {

bool SameName(std::string_view a, std::string_view b);

}  // namespace nrw
