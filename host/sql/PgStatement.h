// A statement with named parameters as PostgreSQL takes it: each ":name" becomes "$n" (one
// number per distinct name, in order of first appearance; names inside quoted text and
// comments are left alone), and each value is bound as text with its type.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "nrw/Connection.h"
#include "nrw/Variant.h"

namespace nrw::pg {

struct PgStatement {
  std::string text;                 // with $1, $2, ...
  std::vector<std::string> names;   // names[n - 1] is the name bound to $n, without ':'
  std::vector<unsigned> types;      // type oid of each $n; 0 lets the server infer it
  std::vector<std::string> values;  // text of each $n
  std::vector<bool> nulls;
};

// Raises EDatabaseError (with the start of the statement) for a parameter without a value
// and a value without a parameter; names are given with or without the ':'.
PgStatement BindNamedParameters(const std::string& sql,
                                const std::vector<std::pair<std::string, Variant>>& params);

// The statement as the server receives it, for --trace-sql: the $n text, and "$n" with
// each value's text (NULL for none).
StatementTrace TraceOf(const PgStatement& statement);

}  // namespace nrw::pg
