// Writing the statement trace as JSON Lines; keys keep their order ("sql" before "params",
// parameters in the order the statement names them, the times after them). Times are in
// milliseconds to the microsecond.
#include "app/SqlTrace.h"

#include <chrono>
#include <cmath>  // std::round

#include <nlohmann/json.hpp>

namespace nrw::app {
namespace {

double Milliseconds(StatementTimes::Duration duration) {
  const double micros = std::chrono::duration<double, std::micro>(duration).count();
  return std::round(micros) / 1000.0;
}

}  // namespace

void SqlTraceWriter::Write(const StatementTrace& statement) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [name, value] : statement.params)
    params[name] = value;
  nlohmann::ordered_json line;
  line["sql"] = statement.sql;
  line["params"] = std::move(params);
  if (statement.times) {
    const StatementTimes::Figures figures = statement.times->Get();
    line["wait_ms"] = Milliseconds(figures.waited);
    line["run_ms"] = Milliseconds(figures.ran);
    line["rows"] = figures.rows;
    line["connection"] = figures.connection;
    line["kept"] = figures.kept;
  }
  *out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void SqlTraceRecorder::WriteTo(std::ostream& out) const {
  SqlTraceWriter writer(out);
  for (const StatementTrace& statement : statements_)
    writer.Write(statement);
}

}  // namespace nrw::app
