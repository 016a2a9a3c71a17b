// JSON Lines trace of a printed document: one object per printed section, in print order,
// {"page":P,"section":S,"values":{...}}, the values in the order the snapshot holds them
// (items in definition order, then named values in the order they were first set). Text
// is written as UTF-8, unescaped; a byte that is not UTF-8 becomes U+FFFD.
#include <nlohmann/json.hpp>

#include "nrw/Render.h"

namespace nrw {

void RenderJsonl(const Document& document, std::ostream& out) {
  for (const PrintedSection& section : document.sections) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [name, value] : section.values)
      values[name] = value;
    nlohmann::ordered_json line;
    line["page"] = section.page;
    line["section"] = section.section;
    line["values"] = std::move(values);
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }
}

}  // namespace nrw
