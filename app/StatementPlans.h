// The plans of a run's statements, for `nrw run --explain`: every distinct statement the
// report asks for (text and values), in the order first asked, each followed by the plan
// the database makes of it (Connection::Plan), for a DBA to read what to index from.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "nrw/Connection.h"

namespace nrw::app {

class StatementPlans {
 public:
  // A statement the report asked for; one asked before with the same values adds nothing.
  void Add(const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params);
  size_t Size() const { return statements_.size(); }

  // Each statement, its values and its plan on `connection` (outside plans-only mode).
  void Write(Connection& connection, std::ostream& out) const;

 private:
  struct Statement {
    std::string sql;
    std::vector<std::pair<std::string, Variant>> params;
  };
  std::vector<Statement> statements_;
  std::set<std::string> seen_;
};

}  // namespace nrw::app
