// Collecting the distinct statements of a run and writing each with its plan.
#include "app/StatementPlans.h"

#include "nrw/Strings.h"

namespace nrw::app {

void StatementPlans::Add(const std::string& sql,
                         const std::vector<std::pair<std::string, Variant>>& params) {
  // The control characters mark where each name and value begins: text S with a=1 and b=2 gives S,
  // 1F, a, 1E, 1, 1F, b, 1E, 2. The same values in another order make another key.
  std::string key = sql;
  for (const auto& [name, value] : params)
    key += '\x1f' + name + '\x1e' + value.AsString();
  // insert reports true only for a new key, so statements_ keeps the order of first asking.
  if (seen_.insert(std::move(key)).second)
    statements_.push_back({sql, params});
}

void StatementPlans::Write(Connection& connection, std::ostream& out) const {
  size_t number = 0;
  for (const Statement& statement : statements_) {
    out << "-- statement " << ++number << " of " << statements_.size() << "\n"
        << StripBlanksAndControls(statement.sql) << "\n";
    // The colon is added only to names stored without one, so both kinds print as ":name = value".
    for (const auto& [name, value] : statement.params)
      out << "-- " << (name.starts_with(':') ? "" : ":") << name << " = " << value.AsString()
          << "\n";
    out << "-- plan\n";
    for (const std::string& step : connection.Plan(statement.sql, statement.params))
      out << step << "\n";
    out << "\n";
  }
}

}  // namespace nrw::app
