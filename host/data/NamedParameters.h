// Finding the named parameters (":name") of a statement text the way SQLite's tokenizer
// does: names inside quoted text, quoted identifiers and comments are not parameters.
#pragma once

#include <string_view>
#include <vector>

namespace nrw {

struct ParameterOccurrence {
  size_t offset;          // of the ':'
  std::string_view name;  // without the ':'
};

// Every occurrence, in text order.
std::vector<ParameterOccurrence> FindNamedParameters(std::string_view sql);

// A parameter's name as given by a caller, with or without its ':', without it.
std::string_view BareParameterName(std::string_view name);

}  // namespace nrw
