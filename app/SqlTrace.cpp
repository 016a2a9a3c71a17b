// Writing the statement trace as JSON Lines; keys keep their order ("sql" before "params",
// parameters in the order the statement names them).
#include "app/SqlTrace.h"

#include <nlohmann/json.hpp>

namespace nrw::app {

void SqlTraceWriter::Write(const StatementTrace& statement) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [name, value] : statement.params)
    params[name] = value;
  nlohmann::ordered_json line;
  line["sql"] = statement.sql;
  line["params"] = std::move(params);
  *out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace nrw::app
