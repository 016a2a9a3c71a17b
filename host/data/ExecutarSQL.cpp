// Running statements for the plug-in, announcing those it will run, and releasing results. The
// flags, the row limit and the name that callers pass are accepted and change nothing: every result
// streams from the database whole, and a result that must be searched is buffered with CDS.
#include <string>
#include <utility>
#include <vector>

#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw {

TnQueryPtr ExecutarSQL(const std::string& sql, bool /*flag1*/, bool /*flag2*/, int /*maxRows*/,
                       const std::string& /*name*/, Connection* connection, bool /*flag3*/) {
  Connection& target = connection ? *connection : DefaultConnection();
  return target.Execute(sql, {});
}

namespace {

// The values paired with the statement's parameter names, in order of first appearance.
std::vector<std::pair<std::string, Variant>> NamedValues(const std::string& sql,
                                                         const std::vector<Variant>& values) {
  const std::vector<std::string> names = ParameterNames(sql);
  if (names.size() != values.size()) {
    throw Exception(TrFormat("The statement has {} named parameters but {} values were given",
                             names.size(), values.size()));
  }
  std::vector<std::pair<std::string, Variant>> params;
  params.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    params.emplace_back(names[i], values[i]);
  return params;
}

}  // namespace

TnQueryPtr ExecutarSQL(const std::string& sql, const std::vector<Variant>& values, bool /*flag1*/,
                       bool /*flag2*/, int /*maxRows*/, const std::string& /*name*/,
                       Connection* connection, bool /*flag3*/) {
  Connection& target = connection ? *connection : DefaultConnection();
  return target.Execute(sql, NamedValues(sql, values));
}

void AnunciarSQLs(const std::vector<SQLAnunciado>& statements, Connection* connection) {
  Connection& target = connection ? *connection : DefaultConnection();
  std::vector<BoundStatement> bound;
  bound.reserve(statements.size());
  for (const SQLAnunciado& statement : statements)
    bound.push_back({statement.sql, NamedValues(statement.sql, statement.valores), statement.peso});
  target.Announce(bound);
}

void DestruirSQL(TnQueryPtr& query) {
  query.reset();
}

}  // namespace nrw
