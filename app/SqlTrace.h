// The --trace-sql file: one JSON object per executed statement, in execution order,
// {"sql":"<exact text>","params":{"pData":"2024-03-01"}}.
#pragma once

#include <ostream>

#include "nrw/Connection.h"

namespace nrw::app {

class SqlTraceWriter {
 public:
  explicit SqlTraceWriter(std::ostream& out) : out_(&out) {}
  void Write(const StatementTrace& statement);

 private:
  std::ostream* out_;
};

}  // namespace nrw::app
